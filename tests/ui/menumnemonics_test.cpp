/*
 * Checks on plain string lists how withMnemonics() gives captions distinct marked letters, as far
 * as a free letter exists. Each data row pairs captions with the expected result. The test
 * function compares them, feeds the result back in to show that it is stable, then strips the
 * marks to show that the wording is unchanged.
 */
#include <QTest>

#include "ui/menumnemonics.h"

using namespace chronodex;

class MenuMnemonicsTest : public QObject {
    Q_OBJECT
private slots:
    void eachCaptionGetsItsOwnLetter_data() {
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QStringList>("marked");
        QTest::newRow("first letters") << QStringList{"Tables", "Procédures", "Rapports"}
                                       << QStringList{"&Tables", "&Procédures", "&Rapports"};
        QTest::newRow("a taken first letter moves to the next word")
            << QStringList{"Cartes", "Codes de superviseur"}
            << QStringList{"&Cartes", "Codes &de superviseur"};
        // "Aide" takes A, so "Apropos" falls through to p. "Aa" has no letter but the taken one
        // and stays unmarked.
        QTest::newRow("then to any free letter")
            << QStringList{"Aide", "Apropos", "Aa"} << QStringList{"&Aide", "A&propos", "Aa"};
        // A menu compares the key with the marked character: "&Étiquettes" was reached by no key.
        QTest::newRow("an accented initial is reached by its plain letter further on")
            << QStringList{"Étiquettes", "Effacer"} << QStringList{"Étiqu&ettes", "E&ffacer"};
        // Both words of the second caption start with the taken h. Its e is passed over for u,
        // which leaves e for "Étiquettes".
        QTest::newRow("initials go before any letter of a caption above")
            << QStringList{"Heures", "Heures hebdomadaires", "Étiquettes"}
            << QStringList{"&Heures", "He&ures hebdomadaires", "Étiqu&ettes"};
        QTest::newRow("an initial is kept from a caption above that needs any letter")
            << QStringList{"Heures", "Habits", "Actes"} << QStringList{"&Heures", "Ha&bits", "&Actes"};
        QTest::newRow("a mark in the caption is kept")
            << QStringList{"Ta&bles", "Budget"} << QStringList{"Ta&bles", "B&udget"};
        QTest::newRow("a mark already taken is moved")
            << QStringList{"&Tables", "&Temps"} << QStringList{"&Tables", "T&emps"};
        QTest::newRow("a literal ampersand stays")
            << QStringList{"Pay && Work", "Paie"} << QStringList{"&Pay && Work", "P&aie"};
        QTest::newRow("punctuation and empty captions get none")
            << QStringList{"", "...", "Site Web"} << QStringList{"", "...", "&Site Web"};
        QTest::newRow("digits count")
            << QStringList{"52 semaines", "Semaines"} << QStringList{"&52 semaines", "&Semaines"};
    }
    void eachCaptionGetsItsOwnLetter() {
        QFETCH(QStringList, captions);
        QFETCH(QStringList, marked);
        QCOMPARE(ui::withMnemonics(captions), marked);
        // Assigning again changes nothing, as after a second language update.
        QCOMPARE(ui::withMnemonics(marked), marked);
        // Both sides are stripped because some input captions already carry a mark. Indexing
        // captions by the size of marked relies on the first comparison, which ends the test if
        // the lists differ in length.
        for (int i = 0; i < marked.size(); ++i)
            QCOMPARE(ui::withoutMnemonic(marked[i]), ui::withoutMnemonic(captions[i]));
    }
};

QTEST_MAIN(MenuMnemonicsTest)
#include "menumnemonics_test.moc"
