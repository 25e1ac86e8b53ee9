/*
 * Installs the French translations into the running application, then looks up standard button
 * captions through Qt's translation call and compares them with the expected French.
 */
#include <QApplication>
#include <QTest>

#include "ui/frenchtranslations.h"

// Qt's own dialogs and buttons speak French once the program loaded Qt's translations.
class FrenchTranslationsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // With no translator installed, translate returns its source text. Checking that first
        // proves the French found later comes from the install call.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("&Yes"));
        QVERIFY(chronodex::ui::installFrenchTranslations(*qApp));
    }
    void standardButtonsSpeakFrench_data() {
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("french");
        // The ampersand is part of the lookup key, so the English text must match Qt's source
        // string exactly.
        QTest::newRow("yes") << "&Yes"
                             << "&Oui";
        QTest::newRow("no") << "&No"
                            << "&Non";
        QTest::newRow("cancel") << "Cancel"
                                << "Annuler";
    }
    void standardButtonsSpeakFrench() {
        QFETCH(QString, english);
        QFETCH(QString, french);
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", english.toUtf8().constData()), french);
    }
};

QTEST_MAIN(FrenchTranslationsTest)
#include "frenchtranslations_test.moc"
