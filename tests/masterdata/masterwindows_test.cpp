/*
 * Opens the master-data windows on a demo database and checks what they show and what they store.
 * initTestCase makes the demo folder and the one TMasterData that the windows and the direct
 * db::Table accesses share. The tests then build a window, drive it with keys, focus changes or
 * direct calls, and read the result from its grid model, status panels or table. Because the
 * tables outlive a single test, what one test posts is there for the next; the rounding and budget
 * tests therefore end by cancelling or removing their change.
 */
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "../support/windowtestsupport.h"
#include "core/masterdata.h"
#include "db/catalogue.h"
#include "db/decimalrounding.h"
#include "db/table.h"
#include "masterdata/tformbudget.h"
#include "masterdata/tformcode.h"
#include "masterdata/tformhrsdept.h"
#include "masterdata/tformmodel.h"
#include "masterdata/tformretard.h"
#include "ui/dbedit.h"
#include "ui/dblookupcombo.h"

using namespace chronodex;
using masterdata::TFormBudget;

// Qt Test runs the private slots in the order they are declared, with initTestCase before the
// others. A slot whose name ends in _data fills a table of rows, and the slot of the same name
// without the suffix is called once for each row.
class MasterWindowsTest : public QObject {
    Q_OBJECT
private:
    // Declared before m_md on purpose: members are destroyed in reverse order, so the master data
    // goes before the folder its aliases come from.
    testing::DemoFolder m_demo;
    std::unique_ptr<core::TMasterData> m_md;

    // Builds and shows the window named by the test row. A name other than the two compared here
    // gives a TFormRetard, so a misspelt name shows up as a wrong caption rather than as a null
    // window.
    std::unique_ptr<masterdata::TGridWindow> makeGrid(const QString& name) {
        std::unique_ptr<masterdata::TGridWindow> w;
        if (name == "TFormCode")
            w = std::make_unique<masterdata::TFormCode>(*m_md);
        else if (name == "TFormHrsDept")
            w = std::make_unique<masterdata::TFormHrsDept>(*m_md);
        else
            w = std::make_unique<masterdata::TFormRetard>(*m_md);
        w->resize(900, 500);
        w->show();
        return w;
    }

private slots:
    void initTestCase() {
        // Numbers are shown with the workstation's separator: a French one here, on any machine.
        db::setWorkstationDecimalSeparator(QLatin1Char(','));
        QVERIFY(m_demo.make());
        m_md = std::make_unique<core::TMasterData>(m_demo.aliases);
        QVERIFY(m_md->tablesOpen());
    }

    // The rows hold the window's name as text, since the three classes share nothing else to pick
    // them by; makeGrid turns it into an object. The headings are in column order, and
    // hoursByDepartmentAreShownWithTwoDecimals relies on that order for its column numbers.
    void eachGridWindowHasItsCaptionColumnsAndButtons_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("headings");
        QTest::addColumn<bool>("print");
        QTest::newRow("codes") << "TFormCode"
                               << "Code" << QStringList{"Code", "Desc"} << true;
        QTest::newRow("hours by department")
            << "TFormHrsDept"
            << "HrsDept" << QStringList{"Num_succ", "Date_per", "Num_dept", "Type", "Num_hrs", "Num_emp"}
            << false;
        QTest::newRow("tardiness") << "TFormRetard"
                                   << "Retard"
                                   << QStringList{"Num_succ",   "Num_emp",    "Date_ret",   "Min_retard",
                                                  "Num_retard", "Ent_retard", "Pcn_manque", "Prenom",
                                                  "Nom",        "Num_dep",    "Succ_rsp"}
                                   << false;
    }
    void eachGridWindowHasItsCaptionColumnsAndButtons() {
        QFETCH(QString, window);
        QFETCH(QString, caption);
        QFETCH(QStringList, headings);
        QFETCH(bool, print);
        auto w = makeGrid(window);
        QCOMPARE(w->windowTitle(), caption);
        QCOMPARE(w->statusPanel(0), caption);
        QVERIFY(!w->opensMaximized());
        // isVisible() is true just for a widget whose window is shown too, so this check depends
        // on the show() in makeGrid.
        QCOMPARE(w->printButton()->isVisible(), print);
        QStringList shown;
        for (int i = 0; i < w->grid()->model()->columnCount(); ++i)
            shown << w->grid()->model()->headerData(i, Qt::Horizontal).toString();
        QCOMPARE(shown, headings);
        // The third panel is compared with the table's own count, not with a fixed number, so the
        // check holds whatever records the table has at this point.
        QCOMPARE(w->statusPanel(2), QString::number(w->table().recordCount()));
    }

    void theCodeGridShowsTheCodes() {
        auto w = makeGrid("TFormCode");
        QCOMPARE(w->grid()->model()->rowCount(), 3);
        QCOMPARE(w->grid()->model()->index(0, 0).data().toString(), QStringLiteral("1"));
    }

    void hoursByDepartmentAreShownWithTwoDecimals_data() {
        QTest::addColumn<double>("hours");
        QTest::addColumn<QString>("shown");
        // A value below one is shown without a leading zero: 0.5 gives ",50", while 7.25 gives
        // "7,25" and 12.0 is padded to "12,00".
        QTest::newRow("under one hour") << 0.5 << ",50";
        QTest::newRow("hours and a quarter") << 7.25 << "7,25";
        QTest::newRow("two digits") << 12.0 << "12,00";
    }
    // Stores a single record through a separate table object, then opens the window on it. The
    // table calls report an error through their result, so QVERIFY(!...) means that the call
    // succeeded.
    void hoursByDepartmentAreShownWithTwoDecimals() {
        QFETCH(double, hours);
        QFETCH(QString, shown);
        db::Table t(m_md->database(), "Hrsdept.DB");
        QVERIFY(!t.open());
        // Each data row calls this function again on the same table. Emptying it first makes the
        // new record the only one, so that it is sure to be in grid row 0.
        QVERIFY(!t.emptyTable());
        QVERIFY(!t.insert());
        QVERIFY(!t.setValue("Num_succ", 1));
        QVERIFY(!t.setValue("Date_per", QDate(2026, 12, 1)));
        QVERIFY(!t.setValue("Num_dept", 10));
        QVERIFY(!t.setValue("Num_emp", 100));
        QVERIFY(!t.setValue("Type", "R"));
        QVERIFY(!t.setValue("Num_hrs", hours));
        QVERIFY(!t.post());
        auto w = makeGrid("TFormHrsDept");
        // Column 4 is Num_hrs and column 1, checked next, is Date_per, counted from 0 in the
        // heading list above.
        QCOMPARE(w->grid()->model()->index(0, 4).data().toString(), shown);
        QCOMPARE(w->grid()->model()->index(0, 1).data().toString(),
                 m_md->dateFormat().formatDate(QDate(2026, 12, 1)));
    }

    void theModelWindowBindsEveryFieldOnOnePage() {
        masterdata::TFormModel w(*m_md);
        QCOMPARE(w.windowTitle(), QStringLiteral("Model"));
        QCOMPARE(w.statusPanel(0), QStringLiteral("Model"));
        QStringList fields;
        for (const db::FieldDef& f : w.TblModel().def().fields)
            fields << f.name;
        // Both name lists are sorted because the order of the controls need not be that of the
        // table definition. A table field without a control, or a bound name that the table lacks,
        // makes the lists differ.
        QStringList bound = w.boundFields();
        fields.sort();
        bound.sort();
        QCOMPARE(bound, fields);
        // The frame of 1280 by 800 keeps about 1260 by 600 for the fields of a maximized window.
        const QSize needed = w.fieldArea()->minimumSizeHint();
        QVERIFY2(needed.width() <= 1260 && needed.height() <= 600,
                 qPrintable(QStringLiteral("%1x%2").arg(needed.width()).arg(needed.height())));
        // The cast gives null if the control for Deb_emp is missing or is no line edit; the
        // QVERIFY below then ends the test before the pointer is used.
        auto* start = qobject_cast<QLineEdit*>(w.control("Deb_emp"));
        QVERIFY(start);
        QCOMPARE(start->inputMask(), QStringLiteral("00:00"));
    }

    void roundingCodes_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("stored");
        QTest::newRow("a code of the list") << "Q" << true;
        QTest::newRow("a code outside the list is stored as typed") << "Z" << true;
        QTest::newRow("two letters do not fit the field") << "ZZ" << false;
    }
    // Types a code over the current one and leaves the box, which hands the text to the table
    // field. Either way the record is left in edit state: "Q" and "Z" are in the field, "ZZ" is
    // refused with one message naming the field, and the old value stays.
    void roundingCodes() {
        QFETCH(QString, typed);
        QFETCH(bool, stored);
        testing::RecordingPrompts prompts;
        masterdata::TFormModel w(*m_md);
        w.show();
        // Keyboard focus goes to a widget of the active window; without this the setFocus() and
        // clearFocus() below might not produce the focus change that stores the text.
        QApplication::setActiveWindow(&w);
        auto* box = qobject_cast<QComboBox*>(w.control("Deb_arrond"));
        QVERIFY(box);
        QCOMPARE(box->count(), 5);
        const QString before = w.TblModel().value("Deb_arrond").toText();
        box->setFocus();
        // The typed letter must replace the code already shown. Without the selection it would be
        // added to that code and the row would test another text.
        box->lineEdit()->selectAll();
        QTest::keyClicks(box->lineEdit(), typed);
        box->clearFocus();
        QCOMPARE(w.TblModel().state(), db::Table::State::Edit);
        if (stored) {
            QVERIFY(prompts.errors.isEmpty());
            QCOMPARE(w.TblModel().value("Deb_arrond").toText(), typed);
        } else {
            QCOMPARE(prompts.errors.size(), 1);
            QVERIFY2(prompts.errors.first().contains("Deb_arrond"), qPrintable(prompts.errors.first()));
            QCOMPARE(w.TblModel().value("Deb_arrond").toText(), before);
        }
        // Drops the unposted edit, so the next row begins with the stored record.
        w.TblModel().cancel();
    }

    void theBudgetCalendarStartsWhereTheRulesSay_data() {
        // The enumerator travels as an int, a type that Qt Test columns accept without
        // registration, and is cast back in the test.
        QTest::addColumn<int>("which");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<QDate>("expected");
        const QDate today(2026, 12, 15);
        const QDate start(2026, 11, 2), end(2026, 11, 30);
        QTest::newRow("start date set") << int(TFormBudget::DateField::Start) << start << end << start;
        QTest::newRow("start date empty") << int(TFormBudget::DateField::Start) << QDate() << end << today;
        QTest::newRow("end date empty") << int(TFormBudget::DateField::End) << start << QDate() << today;
        // With both dates set, the end calendar opens at the start date plus seven days, 2 to 9
        // November, and not at the end date already stored. Without a start it falls back to
        // today, even if an end date is there.
        QTest::newRow("both dates set: a week after the start")
            << int(TFormBudget::DateField::End) << start << end << QDate(2026, 11, 9);
        QTest::newRow("end date without a start")
            << int(TFormBudget::DateField::End) << QDate() << end << today;
    }
    void theBudgetCalendarStartsWhereTheRulesSay() {
        QFETCH(int, which);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(QDate, expected);
        // Today's date is passed in, the same 15 December 2026 as in the rows, so the result does
        // not depend on the day the test runs.
        QCOMPARE(TFormBudget::calendarStart(TFormBudget::DateField(which), start, end, QDate(2026, 12, 15)),
                 expected);
    }

    void theBudgetWindowStoresAPickedDate() {
        testing::RecordingPrompts prompts;
        TFormBudget w(*m_md, nullptr);
        w.show();
        QApplication::setActiveWindow(&w);
        QCOMPARE(w.windowTitle(), QStringLiteral("Budget"));
        QCOMPARE(w.statusPanel(0), QStringLiteral("Budget"));
        QCOMPARE(QApplication::focusWidget(), w.branchBox());
        QCOMPARE(w.branchBox()->width(), 50);
        QCOMPARE(w.departmentBox()->width(), 150);
        QCOMPARE(w.calendarButton(TFormBudget::DateField::End)->toolTip(), QStringLiteral("Calendar"));
        // The window reads today's date itself: any date of the call's span, which a midnight
        // during the call makes two.
        const auto endCalendarOpensOnToday = [&w] {
            const QDate before = QDate::currentDate();
            const QDate opened = w.calendarStart(TFormBudget::DateField::End);
            return before <= opened && opened <= QDate::currentDate();
        };
        // On an empty budget table the first pick stores a new record.
        QVERIFY(w.TblBudget().isEmpty());
        QVERIFY(endCalendarOpensOnToday());
        QVERIFY(w.storePickedDate(TFormBudget::DateField::Start, QDate(2026, 11, 2)));
        QVERIFY(endCalendarOpensOnToday());
        QVERIFY(w.storePickedDate(TFormBudget::DateField::End, QDate(2026, 11, 30)));
        // Browse state shows that each pick was posted and not left pending, and the count of 1
        // that the second pick went into the same record as the first.
        QCOMPARE(w.TblBudget().state(), db::Table::State::Browse);
        QCOMPARE(w.statusPanel(2), QStringLiteral("1"));
        QCOMPARE(w.calendarStart(TFormBudget::DateField::End), QDate(2026, 11, 9));
        QCOMPARE(w.calendarStart(TFormBudget::DateField::Start), QDate(2026, 11, 2));
        QCOMPARE(w.dateField(TFormBudget::DateField::End)->text(),
                 m_md->dateFormat().formatDate(QDate(2026, 11, 30)));
        QVERIFY(prompts.errors.isEmpty());
        // Takes the stored record out again, leaving the budget table as empty as this test found
        // it.
        QVERIFY(!w.TblBudget().remove());
    }
};

// The class with Q_OBJECT is defined in this .cpp and not in a header, so the moc output has to be
// included here, after the class.
QTEST_MAIN(MasterWindowsTest)
#include "masterwindows_test.moc"
