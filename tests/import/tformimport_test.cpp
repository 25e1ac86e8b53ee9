/*
 * Drives the window over the Import.DB rows through its grid, search bar, cell editing and
 * navigator, on a store filled once with 5000 computed punches. The set-up slot makes the demo
 * folder, opens the tables and fills Import.DB; each test then builds its own window over the same
 * master data. Because the branch, card, date and time of a punch all follow from its number, the
 * tests can state exact row counts and exact cells. The store is shared by all the tests, so those
 * that write to a record put its field back before they end.
 */
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "../support/windowtestsupport.h"
#include "core/masterdata.h"
#include "db/database.h"
#include "db/dateformat.h"
#include "db/table.h"
#include "import/windows/searchfield.h"
#include "import/windows/tformimport.h"
#include "ui/dbgrid.h"

using namespace chronodex;
using import::TFormImport;

namespace {

// Divisible by 100, 50 and 2, so the marked rows (50), the rows of a card (100) and the rows of a
// branch (2500) come out whole. At 600 punches a day, 1 to 8 March are full and 9 March gets the
// last 200.
constexpr int kRows = 5000;

// Punches of branches 1 and 2, cards 100 to 149, a minute apart from 1 March 2026; every
// hundredth one marked as an error of the conversion.
bool fillImport(db::Database& database) {
    // The table calls give a value that tests true on failure, so a chain of || stops at the first
    // one that fails. Rows already there are removed first, since the counts in the tests hold for
    // the computed rows alone.
    db::Table t(database, "Import.DB");
    if (t.open() || t.emptyTable())
        return false;
    db::Transaction transaction(database);
    for (int i = 0; i < kRows; ++i) {
        // Each day runs from 08:00 to 17:59 and then the next begins. For i = 601 this gives 481
        // minutes, 08:01, and below it 2 March, card 101 and branch 2.
        const int minutes = 8 * 60 + i % 600;
        // Branch and card both follow i, so branch 1 has the even cards and branch 2 the odd ones.
        // The marked rows are multiples of 100 and therefore all belong to branch 1, card 100.
        if (t.append() || t.setValue("Num_succ", 1 + i % 2) || t.setValue("Card_id", 100 + i % 50) ||
            t.setValue("Date_trav", QDate(2026, 3, 1).addDays(i / 600)) ||
            t.setValue("Punch_time", minutes / 1440.0) || t.setValue("Code_val", 0) ||
            t.setValue("Id", "@") || t.setValue("Field14", i % 100 == 0 ? "E" : "") || t.post())
            return false;
    }
    return !transaction.commit();
}

int column(const TFormImport& w, const QString& field) {
    for (int c = 0; c < w.gridModel()->columnCount(); ++c)
        if (w.gridModel()->field(c) == field)
            return c;
    // A field the grid does not show gives -1, which no column has.
    return -1;
}

// Reads the text the grid displays, so the tests compare a formatted date or time and not the
// stored value, such as the fraction of a day in Punch_time.
QString cell(const TFormImport& w, int row, const QString& field) {
    const ui::TableGridModel* m = w.gridModel();
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->field(c) == field)
            return m->data(m->index(row, c), Qt::DisplayRole).toString();
    // A text no cell is expected to hold, so a misspelt field name shows up in the failed
    // comparison.
    return "<no field>";
}

}  // namespace

// Qt Test runs the private slots in the order they are declared. A slot with a partner ending in
// _data runs once for each row that partner adds.
class TFormImportTest : public QObject {
    Q_OBJECT
private:
    // Declared before the master data, so the folder is destroyed after the object that has its
    // tables open.
    testing::DemoFolder m_demo;
    std::unique_ptr<core::TMasterData> m_md;

    // A new window for each test starts with no search made and the cursor on the first row. The
    // fixed size keeps the number of visible rows, and so the pages the grid needs, from depending
    // on a default size.
    std::unique_ptr<TFormImport> makeWindow() {
        auto w = std::make_unique<TFormImport>(*m_md);
        w->resize(1100, 600);
        w->show();
        return w;
    }

    // Leaves a search field as a user does: clicks it, types, goes to the next control.
    static void type(import::SearchField* field, const QString& text) {
        // The click empties the field, so the keys that follow make up its whole text.
        QTest::mouseClick(field, Qt::LeftButton);
        QTest::keyClicks(field, text);
        // The event is sent by hand, so leaving the field does not depend on the window being the
        // active one.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(field, &out);
    }

private slots:
    // If a check fails here, Qt Test runs none of the tests, as they all need this store.
    void initTestCase() {
        QVERIFY(m_demo.make());
        m_md = std::make_unique<core::TMasterData>(m_demo.aliases);
        QVERIFY(m_md->tablesOpen());
        QVERIFY(fillImport(m_md->database()));
    }

    void listsEveryRowInPunchTimeOrderUnderItsHeadings() {
        auto w = makeWindow();
        QCOMPARE(w->windowTitle(), QStringLiteral("FormImport"));
        QCOMPARE(w->gridModel()->rowCount(), kRows);
        QCOMPARE(w->gridModel()->headerData(13, Qt::Horizontal, Qt::DisplayRole).toString(),
                 QStringLiteral("Result"));
        QCOMPARE(w->gridModel()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
                 QStringLiteral("Num_succ"));
        // Id, branch, date, time: branch 1 first, its first day's earliest punch first.
        QCOMPARE(cell(*w, 0, "Num_succ"), QStringLiteral("1"));
        QCOMPARE(cell(*w, 0, "Date_trav"), QStringLiteral("01-03-26"));
        QCOMPARE(cell(*w, 0, "Punch_time"), QStringLiteral("08:00:00"));
        // Branch comes before date in the order, so the last row is of branch 2 although both
        // branches have punches on every day.
        QCOMPARE(cell(*w, kRows - 1, "Num_succ"), QStringLiteral("2"));
        // Panel 1 gives the cursor's row counted from 1, panel 2 the number of rows listed.
        QCOMPARE(w->statusPanel(1), QStringLiteral("1"));
        QCOMPARE(w->statusPanel(2), QString::number(kRows));
    }

    void gridHoldsOnlyTheRowsItShows() {
        auto w = makeWindow();
        // Lets the grid paint and ask for its rows before they are counted.
        QApplication::processEvents();
        constexpr int kPage = ui::TableGridModel::kPageRows;
        // The limit is counted in pages and not in table rows, so it would hold for a longer table
        // too. After the jump to the end it is wider, as pages from both places may be held.
        QVERIFY2(w->gridModel()->rowsHeld() <= 2 * kPage,
                 qPrintable(QString::number(w->gridModel()->rowsHeld())));
        w->grid()->scrollToBottom();
        QApplication::processEvents();
        QVERIFY2(w->gridModel()->rowsHeld() <= 4 * kPage,
                 qPrintable(QString::number(w->gridModel()->rowsHeld())));
        QCOMPARE(cell(*w, kRows - 1, "Num_succ"), QStringLiteral("2"));
    }

    void errorsAloneListsExactlyTheMarkedRows() {
        auto w = makeWindow();
        // The button is enabled while the search bar differs from the search last made: off in a
        // new window, on after the tick, off again once the search has run.
        QVERIFY(!w->searchButton()->isEnabled());
        w->errorsBox()->click();
        QVERIFY(w->searchButton()->isEnabled());
        QTest::mouseClick(w->searchButton(), Qt::LeftButton);
        QVERIFY(!w->searchButton()->isEnabled());
        // The count alone would accept any 50 rows; the loop after it checks that each one listed
        // carries the mark.
        QCOMPARE(w->gridModel()->rowCount(), kRows / 100);
        for (int r = 0; r < w->gridModel()->rowCount(); ++r)
            QCOMPARE(cell(*w, r, "Field14"), QStringLiteral("E"));
        QCOMPARE(w->statusPanel(2), QString::number(kRows / 100));
    }

    void searchFieldsTakePartOnlyOnceChanged() {
        auto w = makeWindow();
        import::SearchField* branch = w->branchField();
        QCOMPARE(branch->text(), QStringLiteral("#Succ"));
        type(branch, "2");
        QVERIFY(branch->takesPart());
        QVERIFY(w->search());
        QCOMPARE(w->gridModel()->rowCount(), kRows / 2);
        // Clicked again it empties; left empty it shows its hint and drops out of the search.
        QTest::mouseClick(branch, Qt::LeftButton);
        QCOMPARE(branch->text(), QString());
        // Emptying the field already changes what a search would find, so the button is on before
        // the field is left.
        QVERIFY(w->searchButton()->isEnabled());
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(branch, &out);
        QCOMPARE(branch->text(), QStringLiteral("#Succ"));
        QVERIFY(!branch->takesPart());
        QVERIFY(w->search());
        // With the branch out of the search the list goes from 2500 rows back to all 5000.
        QCOMPARE(w->gridModel()->rowCount(), kRows);
        // The time hint never filters.
        QApplication::sendEvent(w->timeField(), &out);
        QVERIFY(!w->timeField()->takesPart());
    }

    // An empty text means that the field is not touched in that case. The last column is the count
    // that follows from the way the rows were filled.
    void search_data() {
        QTest::addColumn<QString>("branch");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("time");
        QTest::addColumn<int>("rows");
        // Card 100 has the numbers divisible by 50, which are all even and so of branch 1: 5000 /
        // 50 = 100.
        QTest::newRow("branch and card") << "1"
                                         << ""
                                         << "100"
                                         << "" << 100;
        // 2 March holds the numbers 600 to 1199.
        QTest::newRow("date") << ""
                              << "02-03-26"
                              << ""
                              << "" << 600;
        // One punch a day falls on 08:01, the numbers 1, 601 and so on up to 4801, over nine days.
        QTest::newRow("time") << ""
                              << ""
                              << ""
                              << "08:01:00" << 9;
        // Number 1 alone fits all four fields; the 08:01 punches of the other days fail on the
        // date.
        QTest::newRow("everything") << "2"
                                    << "01-03-26"
                                    << "101"
                                    << "08:01:00" << 1;
    }
    void search() {
        QFETCH(QString, branch);
        QFETCH(QString, date);
        QFETCH(QString, card);
        QFETCH(QString, time);
        QFETCH(int, rows);
        auto w = makeWindow();
        const std::pair<import::SearchField*, QString> typed[] = {{w->branchField(), branch},
                                                                  {w->dateField(), date},
                                                                  {w->cardField(), card},
                                                                  {w->timeField(), time}};
        // A field left alone keeps its hint and takes no part, so typing an empty text into it
        // would test something else.
        for (const auto& [field, text] : typed)
            if (!text.isEmpty())
                type(field, text);
        QVERIFY(w->search());
        QCOMPARE(w->gridModel()->rowCount(), rows);
    }

    void refusedSearchTextKeepsTheRowsListed_data() {
        // The position of the search field in the array the test builds: branch, date, card, time.
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("text");
        QTest::newRow("letter in the branch") << 0 << "1a";
        // Has the form of a date but names a day February lacks, so a check of the form alone
        // would let it through. The time 25:00:00 is the same kind of case.
        QTest::newRow("no date") << 1 << "31-02-26";
        QTest::newRow("letter in the card") << 2 << "x";
        QTest::newRow("no time") << 3 << "25:00:00";
    }
    void refusedSearchTextKeepsTheRowsListed() {
        QFETCH(int, field);
        QFETCH(QString, text);
        testing::RecordingPrompts prompts;
        auto w = makeWindow();
        // Narrows the list to 50 rows first. A refused search that still cleared the list or went
        // back to all 5000 rows would then be noticed.
        w->errorsBox()->click();
        QVERIFY(w->search());
        import::SearchField* fields[] = {w->branchField(), w->dateField(), w->cardField(), w->timeField()};
        type(fields[field], text);
        QVERIFY(!w->search());
        QCOMPARE(prompts.errors.size(), 1);
        QVERIFY2(prompts.errors.first().contains(text), qPrintable(prompts.errors.first()));
        QCOMPARE(w->gridModel()->rowCount(), kRows / 100);
        // The search asked for was not made, so the button stays on for another try.
        QVERIFY(w->searchButton()->isEnabled());
    }

    // What a clerk types into a cell is stored in its field's type and shown as typed; a
    // text that is no value of the field is refused with a message and nothing is stored.
    void cellEdit_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("result mark") << "Field14"
                                     << "E" << true << "E";
        // Half a minute later the row is still the first, as the next punch of branch 1 that day
        // is at 08:02.
        QTest::newRow("time of day") << "Punch_time"
                                     << "08:00:30" << true << "08:00:30";
        QTest::newRow("date") << "Date_trav"
                              << "01-03-26" << true << "01-03-26";
        QTest::newRow("number") << "Security"
                                << "7" << true << "7";
        // A refused text leaves the cell showing what the first row was filled with.
        QTest::newRow("no time") << "Punch_time"
                                 << "8h30" << false << "08:00:00";
        QTest::newRow("no date") << "Date_trav"
                                 << "31-02-26" << false << "01-03-26";
    }
    void cellEdit() {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(bool, stored);
        QFETCH(QString, shown);
        testing::RecordingPrompts prompts;
        auto w = makeWindow();
        db::Table& t = w->TblImport();
        const qint64 rid = t.currentRow().rid;
        // Kept so that the field can be restored whatever the case stored.
        const db::Value before = t.value(field);
        const QModelIndex index = w->gridModel()->index(0, column(*w, field));
        // The model's answer must agree with the prompts: stored without a message, or refused
        // with exactly one.
        QCOMPARE(w->gridModel()->setData(index, typed, Qt::EditRole), stored);
        QCOMPARE(prompts.errors.size(), stored ? 0 : 1);
        // The record keeps its place in the order: the first row is still the one edited.
        QCOMPARE(t.currentRow().rid, rid);
        // Neither a stored nor a refused text may leave the record open for editing.
        QCOMPARE(t.state(), db::Table::State::Browse);
        QCOMPARE(cell(*w, 0, field), shown);
        // Put back for the other cases.
        QVERIFY(!t.edit() && !t.setValue(field, before) && !t.post());
    }

    // The framework's grid reaches a far row by its position: the cursor stands on the row
    // clicked, which is the row the grid shows there.
    void farRowChosenInTheGridIsTheCursorsRecord() {
        auto w = makeWindow();
        // Row 2517 lies past the 2500 rows of branch 1. It is the 18th row of branch 2, number 35:
        // card 135 at 08:35.
        const int far = kRows / 2 + 17;
        w->grid()->scrollTo(w->gridModel()->index(far, 0));
        QApplication::processEvents();
        w->grid()->setCurrentIndex(w->gridModel()->index(far, 0));
        // Grid rows count from 0 and record numbers from 1.
        QCOMPARE(w->TblImport().recNo(), far + 1);
        QCOMPARE(w->statusPanel(1), QString::number(far + 1));
        QCOMPARE(db::DateFormat::formatTime(w->TblImport().value("Punch_time").toDouble()),
                 cell(*w, far, "Punch_time"));
        QCOMPARE(w->TblImport().value("Card_id").toInt(), cell(*w, far, "Card_id").toInt());
    }

    // A row being edited when "Recherche" is clicked is stored first, not lost with the
    // rows listed before.
    void searchStoresTheRowBeingEdited() {
        auto w = makeWindow();
        db::Table& t = w->TblImport();
        // The edit is left open without a post, so it is up to the search to store it.
        QVERIFY(!t.edit() && !t.setValue("Field13", "x"));
        w->errorsBox()->click();
        QVERIFY(w->search());
        QCOMPARE(w->gridModel()->rowCount(), kRows / 100);
        // A second table object reads what is in the store, not what the window's own table holds.
        // In the same order and without a filter, its first record is the one edited.
        db::Table check(m_md->database(), "Import.DB");
        QVERIFY(!check.open() && !check.setIndexName("ixImportPunchTime") && !check.first());
        QCOMPARE(check.value("Field13").toText(), QStringLiteral("x"));
        QVERIFY(!check.edit() && !check.setValue("Field13", db::Value()) && !check.post());
    }

    // The keys of the search bar: Enter leaves a search field (which then takes part) for the
    // next one, and Enter on "Recherche" searches.
    void searchFromTheKeyboard() {
        auto w = makeWindow();
        // A widget has the keyboard focus only in the active window, and the checks below ask for
        // the focus.
        QApplication::setActiveWindow(w.get());
        w->branchField()->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(w->branchField(), "2");
        QTest::keyClick(w->branchField(), Qt::Key_Return);
        QVERIFY(w->branchField()->takesPart());
        QVERIFY(w->dateField()->hasFocus());
        // Back from the grid, Shift+Tab reaches the bar: the grid does not keep Tab for its cells.
        w->grid()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(w->grid(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->searchButton()));
        // The branch is the one field that takes part, so half of the rows remain.
        QTest::keyClick(w->searchButton(), Qt::Key_Return);
        QCOMPARE(w->gridModel()->rowCount(), kRows / 2);
        QVERIFY(!w->searchButton()->isEnabled());
    }

    // The link is tested both ways: the navigator moves the grid's row, and a row chosen in the
    // grid moves the table's cursor.
    void navigatorMovesTheGridsRow() {
        auto w = makeWindow();
        QTest::mouseClick(w->navigator()->button(ui::TDBNavPlus::Next), Qt::LeftButton);
        QCOMPARE(w->grid()->currentIndex().row(), 1);
        QCOMPARE(w->statusPanel(1), QStringLiteral("2"));
        w->grid()->setCurrentIndex(w->gridModel()->index(10, 0));
        QCOMPARE(w->TblImport().recNo(), 11);
    }
};

// Supplies main with the application object the widgets need. The moc output is included after it
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TFormImportTest)
#include "tformimport_test.moc"
