// The comparison window of the model window: the lines of the preview, Enter on a changed day
// and the three ways out.
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>

#include "../support/windowtestsupport.h"
#include "core/masterdata.h"
#include "db/table.h"
#include "masterdata/tformsimul.h"
#include "punch/punchdaymapping.h"

using namespace chronodex;

namespace {

const QDate kFirst(2030, 3, 4);  // no demo day falls in 2030

// Time of day as a fraction of 24 hours: hm(8, 7) is 487 / 1440, about 0.338, and hm(16, 0) is 960
// / 1440, about 0.667.
double hm(int h, int m) {
    return (h * 60 + m) / 1440.0;
}

}  // namespace

// initTestCase() runs once, before the other slots, so they all work on the same demo store and
// the same two days inserted there.
class TFormSimulTest : public QObject {
    Q_OBJECT
private:
    // Declared before m_md: members are destroyed in reverse order, so the master data goes before
    // the folder its aliases come from.
    testing::DemoFolder m_demo;
    std::unique_ptr<core::TMasterData> m_md;

    // Reads the stored JOUR row and changes Deb_arrond in a copy only, so the table keeps its own
    // rounding to compare with. The list is empty if the table does not open or the key is not
    // found.
    QList<db::Value> editedModel(const char* rounding) {
        db::Table model(m_md->database(), "Model.DB");
        if (model.open() || !model.findKey({1, QStringLiteral("JOUR")}))
            return {};
        QList<db::Value> values = model.currentRow().values;
        values[model.def().fieldIndex(QStringLiteral("Deb_arrond"))] = QString::fromLatin1(rounding);
        return values;
    }

    // Runs the comparison and waits for its end, as the window's event loop would.
    static bool compare(masterdata::TFormSimul& w) {
        // The spy must be connected before simulate() starts, or an early signal would be missed.
        QSignalSpy ended(&w, &masterdata::TFormSimul::compared);
        w.simulate();
        // A comparison that has not ended after a minute gives false, as does one that ends by
        // reporting failure.
        if (!ended.wait(60000))
            return false;
        return ended.first().first().toBool();
    }

private slots:
    void initTestCase() {
        QVERIFY(m_demo.make());
        m_md = std::make_unique<core::TMasterData>(m_demo.aliases);
        QVERIFY(m_md->tablesOpen());
        const db::TableDef* def = nullptr;
        QVERIFY(!db::Database::tableDef(QStringLiteral("punch.DB"), &def));
        // Two days of one employee of the day model, as the conversion stores them: a start past
        // the tolerance, which the rounding moves, and one on the hour, which it does not.
        for (const auto& [day, start] : {std::pair{0, hm(8, 7)}, std::pair{1, hm(8, 0)}}) {
            punch::NewPunchDay n;
            n.day.Num_succ = 1;
            // Days 0 and 1 give 4 and 5 March 2030, both inside the range from kFirst to kFirst +
            // 6 that the windows below compare.
            n.day.Date_trav = kFirst.addDays(day);
            n.day.Succ_rsp = 1;
            n.day.Num_emp = 9001;
            n.day.Num_dep = 10;
            n.day.Deb_arrond = QStringLiteral("Q");
            n.day.Fin_arrond = QStringLiteral("Q");
            n.day.Deb_jour = start;
            n.day.Fin_jour = hm(16, 0);
            n.finJourWritten = true;
            n.Modele = QStringLiteral("JOUR");
            n.Num_car = 9001;
            QVERIFY(!punch::insertRecord(m_md->database(), *def, punch::punchDayValues(n)));
        }
    }

    void showsTheEmployeeWithTheDayThatChanges() {
        masterdata::TFormSimul w(m_md->database(), editedModel("N"), kFirst, kFirst.addDays(6));
        QVERIFY(compare(w));
        QCOMPARE(w.lines()->rowCount(), 1);
        const QModelIndex employee = w.lines()->index(0, 0);
        QVERIFY(employee.data().toString().startsWith("9001"));
        // The 2 agrees with the two days inserted, while only the changed one gets a child row.
        QCOMPARE(w.lines()->index(0, 1).data().toString(), QStringLiteral("2"));
        QCOMPARE(w.lines()->rowCount(employee), 1);
        // The child is the 8:07 start of 4 March; the 8:00 start of 5 March comes out the same
        // under both roundings and is not listed.
        QVERIFY(w.lines()->index(0, 0, employee).data().toString().contains("04-03-2030"));
    }

    void enterOnADayShowsBothExplanations() {
        masterdata::TFormSimul w(m_md->database(), editedModel("N"), kFirst, kFirst.addDays(6));
        w.show();
        QVERIFY(compare(w));
        const QModelIndex employee = w.lines()->index(0, 0);
        // An employee row explains nothing by itself, so the text stays empty until a day is
        // entered.
        w.view()->setCurrentIndex(employee);
        QVERIFY(w.whyBefore()->toPlainText().isEmpty());
        w.view()->setFocus();
        // Down reaches the day only if the employee's row is already expanded; otherwise the
        // current row would stay on the employee.
        QTest::keyClick(w.view(), Qt::Key_Down);
        QTest::keyClick(w.view(), Qt::Key_Return);
        QVERIFY(!w.whyBefore()->toPlainText().isEmpty());
        QVERIFY(!w.whyAfter()->toPlainText().isEmpty());
        QVERIFY(w.whyBefore()->toPlainText() != w.whyAfter()->toPlainText());
        // Enter belongs to the list: no button of the window took it.
        QVERIFY(w.isVisible());
        // This is the choice as long as no button is pressed, but also the one the Retour button
        // gives, so the visibility check above is needed beside it.
        QCOMPARE(int(w.choice()), int(masterdata::TFormSimul::Choice::BackToEditing));
    }

    void theChoiceIsKept_data() {
        // The column names must match the QFETCH names below, and the choice travels as an int so
        // that the enum needs no metatype.
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("choice");
        QTest::newRow("save") << "&Enregistrer le modèle" << int(masterdata::TFormSimul::Choice::Save);
        QTest::newRow("back") << "&Retour à la modification"
                              << int(masterdata::TFormSimul::Choice::BackToEditing);
        QTest::newRow("drop") << "&Abandonner les modifications" << int(masterdata::TFormSimul::Choice::Drop);
    }
    void theChoiceIsKept() {
        QFETCH(QString, button);
        QFETCH(int, choice);
        masterdata::TFormSimul w(m_md->database(), editedModel("N"), kFirst, kFirst.addDays(6));
        QVERIFY(compare(w));
        QPushButton* found = nullptr;
        for (QPushButton* b : w.findChildren<QPushButton*>())
            if (b->text() == button)
                found = b;
        // Labels are compared with their & mnemonics, so a reworded button stops the test here,
        // before the null pointer is used.
        QVERIFY(found);
        found->click();
        QCOMPARE(int(w.choice()), choice);
    }

    void aModelNotStoredIsNamed() {
        testing::RecordingPrompts prompts;
        QList<db::Value> values = editedModel("N");
        const db::TableDef* def = nullptr;
        QVERIFY(!db::Database::tableDef(QStringLiteral("Model.DB"), &def));
        // Only the name differs from a valid JOUR row, so the failure can come from nothing but
        // the unknown model.
        values[def->fieldIndex(QStringLiteral("Model"))] = QStringLiteral("ZZZZ");
        masterdata::TFormSimul w(m_md->database(), values, kFirst, kFirst.addDays(6));
        QVERIFY(!compare(w));
        QCOMPARE(w.lines()->rowCount(), 0);
        QVERIFY(w.totals()->text().contains("ZZZZ"));
    }
};

QTEST_MAIN(TFormSimulTest)
#include "tformsimul_test.moc"
