// "À revoir": the list of the period's days to look at, the punch window opened on a day, and the
// list read again when a day is saved there.
#include <QApplication>
#include <QLabel>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include "../../support/windowtestsupport.h"
#include "core/masterdata.h"
#include "db/table.h"
#include "punch/windows/tformpunch.h"
#include "punch/windows/tformrevue.h"

using namespace chronodex;

namespace {

const QDate kMonday(2030, 3, 4);  // no demo day falls in 2030

double at(int h, int m) {
    return (h * 60 + m) / 1440.0;
}

}  // namespace

class TFormRevueTest : public QObject {
    Q_OBJECT
private:
    // Declared before m_md and so destroyed after it: the master data built on these aliases goes
    // first.
    testing::DemoFolder m_demo;
    std::unique_ptr<core::TMasterData> m_md;

    // Posts one day for employee 9001 in department 10. The table calls answer something false
    // when they succeed, hence the negated checks. A failed QVERIFY leaves this helper alone, so
    // the calling function still goes on to its next line.
    void addDay(QDate date, int missing) {
        db::Table t(m_md->database(), "punch.DB");
        QVERIFY(!t.open());
        QVERIFY(!t.append());
        for (const auto& [name, value] :
             std::initializer_list<std::pair<const char*, db::Value>>{{"Num_succ", 1},
                                                                      {"Date_trav", date},
                                                                      {"Succ_rsp", 1},
                                                                      {"Num_emp", 9001},
                                                                      {"Num_dep", 10},
                                                                      {"Modele", "JOUR"},
                                                                      {"Deb_jour", at(8, 0)},
                                                                      {"Fin_jour", at(16, 0)},
                                                                      {"Pcn_manque", missing},
                                                                      {"Hrs_trav", 8.0}})
            QVERIFY2(!t.setValue(QString::fromLatin1(name), value), name);
        QVERIFY(!t.post());
    }

private slots:
    void initTestCase() {
        QVERIFY(m_demo.make());
        m_md = std::make_unique<core::TMasterData>(m_demo.aliases);
        QVERIFY(m_md->tablesOpen());
        addDay(kMonday, 1);
        addDay(kMonday.addDays(1), 0);
        // The selection runs from Monday 4 to Sunday 10 March 2030, which takes in both days added
        // above.
        m_md->selection.branch = 1;
        m_md->selection.firstDate = kMonday;
        m_md->selection.lastDate = kMonday.addDays(6);
    }

    // Needs the rows as initTestCase left them. Qt Test runs the slots in declaration order and
    // the next one clears the missing punch of row 0, so this one has to stay first.
    void listsEachDayWithItsReasons() {
        punch::TFormRevue w(*m_md, nullptr, nullptr);
        QVERIFY(w.refresh());
        QCOMPARE(w.lines()->rowCount(), 2);
        QCOMPARE(w.lines()->index(0, 0).data().toString(), m_md->dateFormat().formatDate(kMonday));
        QCOMPARE(w.lines()->index(0, 1).data().toString(), QStringLiteral("9001"));
        // Days keyed in by hand, with no imported punch: a reconversion would take them away.
        QCOMPARE(w.lines()->index(0, 4).data().toString(),
                 QStringLiteral("Poinçon manquant ; Correction à la main qu'une reconversion remplacerait"));
        QCOMPARE(w.lines()->index(1, 4).data().toString(),
                 QStringLiteral("Correction à la main qu'une reconversion remplacerait"));
        QCOMPARE(w.count()->text(), QStringLiteral("2 journées à revoir."));
    }

    void enterOpensThePunchWindowOnTheDayAndASaveRefreshesTheList() {
        punch::TFormRevue w(*m_md, nullptr, nullptr);
        w.show();
        QVERIFY(w.refresh());
        w.view()->setFocus();
        w.view()->setCurrentIndex(w.lines()->index(0, 0));
        QTest::keyClick(w.view(), Qt::Key_Return);
        int opened = 0;
        for (QWidget* top : QApplication::topLevelWidgets())
            opened += qobject_cast<punch::TFormPunch*>(top) ? 1 : 0;
        QCOMPARE(opened, 1);
        punch::TFormPunch* punch = w.openDay(0);  // the window Enter opened, reused
        QVERIFY(punch);
        // Declared after the list window, so the punch window is deleted before it, also when a
        // check below returns early.
        std::unique_ptr<punch::TFormPunch> owned(punch);
        QCOMPARE(punch->TblPunch().value("Date_trav").toDate(), kMonday);
        QCOMPARE(punch->TblPunch().value("Num_emp").toInt(), 9001);

        // The missing punch is put right elsewhere; the punch window's save reads the list again.
        db::Table t(m_md->database(), "punch.DB");
        QVERIFY(!t.open());
        // The key values follow the order branch, date, Succ_rsp, employee, department, as addDay
        // stored them.
        QVERIFY(t.findKey({1, kMonday, 1, 9001, 10}));
        QVERIFY(!t.edit());
        QVERIFY(!t.setValue("Pcn_manque", 0));
        QVERIFY(!t.post());
        // The record was changed through a separate table, so the editor has nothing to announce
        // and the signal is sent by hand. The list must be read again during the emit itself,
        // since no event loop runs before the comparison.
        emit punch->editor().saved();
        QCOMPARE(w.lines()->index(0, 4).data().toString(),
                 QStringLiteral("Correction à la main qu'une reconversion remplacerait"));
    }
};

QTEST_MAIN(TFormRevueTest)
#include "tformrevue_test.moc"
