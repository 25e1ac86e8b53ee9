#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include "../support/windowtestsupport.h"
#include "db/database.h"
#include "db/decimalrounding.h"
#include "db/table.h"
#include "ui/dbgrid.h"

using namespace chronodex;

namespace {

// Has to stay above 40,000, because one data row below asks for that row index by number.
constexpr int kRows = 50'000;

// Tardiness rows in key order: branch 1, employees 1..kRows, one date each.
db::DbError fillTardiness(db::Database& database) {
    db::Table t(database, "Retard.DB");
    if (db::DbError e = t.open())
        return e;
    db::Transaction tx(database);
    // Each step runs only if the one before it succeeded, so the first error is the one returned,
    // and commit is not reached. Minutes cycle through 0 to 59: employee 59 gets 59, employee 60
    // gets 0.
    for (int i = 1; i <= kRows; ++i) {
        db::DbError e = t.append();
        if (!e)
            e = t.setValue("Num_succ", 1);
        if (!e)
            e = t.setValue("Num_emp", i);
        if (!e)
            e = t.setValue("Date_ret", QDate(2026, 12, 1));
        if (!e)
            e = t.setValue("Min_retard", i % 60);
        if (!e)
            e = t.post();
        if (e)
            return e;
    }
    return tx.commit();
}

}  // namespace

class DbGridTest : public QObject {
    Q_OBJECT
private:
    // Declared before the database so that it is destroyed after it: members go in reverse order,
    // and the folder must outlive the database opened inside it.
    QTemporaryDir m_dir;
    db::Database m_db;

    // Column 1 is Num_emp only because of the order in columns(); reordering that list breaks this
    // helper and the tests that edit column 2, Min_retard.
    static int employeeShown(const ui::TableGridModel& model, int row) {
        return model.index(row, 1).data().toInt();
    }
    static QList<ui::GridColumn> columns() {
        return {{"Num_succ", "Num_succ"}, {"Num_emp", "Num_emp"}, {"Min_retard", "Min_retard"}};
    }

private slots:
    // A DbError converts to true on failure, hence the negations. If a check fails here, Qt Test
    // skips the test functions, so none runs on a half-filled table.
    void initTestCase() {
        QVERIFY(!db::Database::createDataFolder(m_dir.filePath("data")));
        QVERIFY(!m_db.open(m_dir.filePath("data")));
        QVERIFY(!fillTardiness(m_db));
    }

    // The grid of a large table holds a few pages, whatever rows it is asked for.
    void aLargeTableIsReadOnlyWhereTheGridLooks_data() {
        QTest::addColumn<QList<int>>("rows");
        QTest::newRow("first page") << QList<int>{0, 1, 63, 64};
        QTest::newRow("walking down page by page") << QList<int>{0, 64, 128, 192, 256, 320};
        QTest::newRow("walking up from the end") << QList<int>{kRows - 1, kRows - 65, kRows - 129};
        QTest::newRow("far apart") << QList<int>{0, kRows / 2, kRows - 1, 12'345, 40'000};
    }
    void aLargeTableIsReadOnlyWhereTheGridLooks() {
        QFETCH(QList<int>, rows);
        db::Table t(m_db, "Retard.DB");
        QVERIFY(!t.open());
        QVERIFY(!t.first());
        ui::TableGridModel model(&t, columns());
        QCOMPARE(model.rowCount(), kRows);
        // Building the model and asking for its row count must not load a row; loading starts with
        // the first cell read.
        QCOMPARE(model.rowsHeld(), 0);
        for (int row : rows)
            QCOMPARE(employeeShown(model, row), row + 1);
        // Allows at most one page per row requested: the five far apart rows may cost five pages,
        // however many rows lie between them.
        QVERIFY(model.rowsHeld() <= rows.size() * ui::TableGridModel::kPageRows);
        // The cursor stayed where it was while rows were read.
        QCOMPARE(t.value("Num_emp").toInt(), 1);
    }

    void theHeldPagesStayFewWhileScrollingThroughEverything() {
        db::Table t(m_db, "Retard.DB");
        QVERIFY(!t.open());
        ui::TableGridModel model(&t, columns());
        // Reads 1,000 rows, from 0 to 49,950. The limit checked afterwards does not grow with the
        // number of rows visited, so the model has to drop old pages as it goes.
        for (int row = 0; row < kRows; row += 50)
            QCOMPARE(employeeShown(model, row), row + 1);
        QVERIFY(model.rowsHeld() <= ui::TableGridModel::kKeptPages * ui::TableGridModel::kPageRows);
    }

    void movingToARowFarAwayDoesNotWalkThere_data() {
        QTest::addColumn<int>("row");
        // The smallest row used is 1, not 0, since the test ends by stepping back one record and
        // expects that to succeed.
        QTest::newRow("next") << 1;
        QTest::newRow("middle") << kRows / 2;
        QTest::newRow("last") << kRows - 1;
    }
    void movingToARowFarAwayDoesNotWalkThere() {
        QFETCH(int, row);
        db::Table t(m_db, "Retard.DB");
        QVERIFY(!t.open());
        QVERIFY(!t.first());
        ui::TableGridModel model(&t, columns());
        QVERIFY(model.moveTo(row));
        QCOMPARE(t.value("Num_emp").toInt(), row + 1);
        // Record numbers count from 1 and grid rows from 0: moving to row 25,000 gives record
        // 25,001, which holds employee 25,001.
        QCOMPARE(t.recNo(), row + 1);
        QCOMPARE(model.currentRow(), row);
        QCOMPARE(model.headerData(row, Qt::Vertical, Qt::DisplayRole).toString(), QStringLiteral("▶"));
        // Here the table moves without going through the model, which must still report the new
        // row.
        QVERIFY(!t.prior());
        QCOMPARE(model.currentRow(), row - 1);
    }

    // A change through the cursor is shown: a post, and a delete that shifts the rows up.
    void theGridShowsWhatTheCursorChanged() {
        db::Table t(m_db, "Retard.DB");
        QVERIFY(!t.open());
        ui::TableGridModel model(&t, columns());
        // Watches the model's signals for the rest of the test and reports a broken row insertion
        // or removal sequence as a test failure.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(model.moveTo(kRows - 2));
        // Row 49,998 holds employee 49,999, filled with 49,999 % 60 = 19 minutes, so reading back
        // 59 proves the edit arrived.
        QVERIFY(model.setData(model.index(kRows - 2, 2), QStringLiteral("59"), Qt::EditRole));
        QCOMPARE(model.index(kRows - 2, 2).data().toString(), QStringLiteral("59"));
        QVERIFY(!t.remove());
        QCOMPARE(model.rowCount(), kRows - 1);
        // With employee 49,999 gone, employee 50,000 moves up from row 49,999 to row 49,998.
        QCOMPARE(employeeShown(model, kRows - 2), kRows);
        // Put the row back for the other tests.
        QVERIFY(!t.insert());
        QVERIFY(!t.setValue("Num_succ", 1));
        QVERIFY(!t.setValue("Num_emp", kRows - 1));
        QVERIFY(!t.setValue("Date_ret", QDate(2026, 12, 1)));
        QVERIFY(!t.setValue("Min_retard", (kRows - 1) % 60));
        QVERIFY(!t.post());
        QCOMPARE(model.rowCount(), kRows);
        // The record returns to its place in key order, row 49,998, and the cursor is on it after
        // the post.
        QCOMPARE(model.currentRow(), kRows - 2);
    }

    // A value that does not fit its field is refused with the engine's message naming the field,
    // and the record stays in edit with what was typed, as in the other windows.
    void aRefusedCellKeepsTheRecordInEdit() {
        // Collects the error messages so the test can count and read them.
        testing::RecordingPrompts prompts;
        db::Table t(m_db, "Retard.DB");
        QVERIFY(!t.open());
        ui::TableGridModel model(&t, columns());
        // The value is beyond the 32-bit integer range. The model is asked for row 3 without a
        // prior move, so finding employee 4 below shows that editing a cell brings the cursor to
        // its row.
        QVERIFY(!model.setData(model.index(3, 2), QStringLiteral("99999999999"), Qt::EditRole));
        QCOMPARE(prompts.errors.size(), 1);
        QVERIFY2(prompts.errors.first().contains("Min_retard"), qPrintable(prompts.errors.first()));
        QCOMPARE(t.state(), db::Table::State::Edit);
        QCOMPARE(t.value("Num_emp").toInt(), 4);
        // Drops the pending edit, leaving the shared row as it was filled.
        t.cancel();
    }

    // After a post the cursor jumped to the first row and the grid scrolled back to its left
    // edge: it stays on the posted row, in the same column, scrolled as it was.
    void aPostedRowKeepsTheCursorAndTheScroll() {
        db::Table t(m_db, "Retard.DB");
        QVERIFY(!t.open());
        QVERIFY(!t.first());
        ui::TDBGrid grid(&t, columns());
        grid.horizontalHeader()->setStretchLastSection(false);
        for (int c = 0; c < 3; ++c)
            grid.setColumnWidth(c, 300);
        grid.resize(400, 300);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        const int row = 20;
        grid.setCurrentIndex(grid.model()->index(row, 2));
        QCOMPARE(t.recNo(), row + 1);
        grid.scrollTo(grid.model()->index(row, 2));
        const int scrolled = grid.horizontalScrollBar()->value();
        QVERIFY(scrolled > 0);
        // Typed as a clerk does, in the cell's editor: the editor open while the rows are read
        // again moved the cursor to the first row.
        grid.setFocus();
        grid.edit(grid.currentIndex());
        auto* editor = grid.viewport()->findChild<QLineEdit*>();
        QVERIFY(editor);
        editor->setText("7");
        // What the delegate does on Return: the text into the model, then the editor closed (a
        // key sent to the editor under the offscreen platform does not reach the delegate).
        emit grid.itemDelegate()->commitData(editor);
        emit grid.itemDelegate()->closeEditor(editor, QAbstractItemDelegate::SubmitModelCache);
        QCOMPARE(t.value("Min_retard").toInt(), 7);
        QCOMPARE(grid.currentIndex().row(), row);
        QCOMPARE(grid.currentIndex().column(), 2);
        QCOMPARE(grid.horizontalScrollBar()->value(), scrolled);
        QCOMPARE(t.recNo(), row + 1);
        QVERIFY(!t.edit());
        QVERIFY(!t.setValue("Min_retard", (row + 1) % 60));
        QVERIFY(!t.post());
    }

    void numberFormats_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("separator");
        QTest::newRow("##.00 under one") << 0.5 << "##.00"
                                         << ".50"
                                         << ".";
        QTest::newRow("##.00 zero") << 0.0 << "##.00"
                                    << ".00"
                                    << ".";
        QTest::newRow("##.00 negative") << -0.25 << "##.00"
                                        << "-.25"
                                        << ".";
        QTest::newRow("##.00 hours") << 37.5 << "##.00"
                                     << "37.50"
                                     << ".";
        QTest::newRow("0.00 keeps its zero") << 0.5 << "0.00"
                                             << "0.50"
                                             << ".";
        // The format's point is the workstation's separator on screen.
        QTest::newRow("##.00 hours, French") << 37.5 << "##.00"
                                             << "37,50"
                                             << ",";
        QTest::newRow("##.00 under one, French") << 0.5 << "##.00"
                                                 << ",50"
                                                 << ",";
    }
    void numberFormats() {
        QFETCH(double, value);
        QFETCH(QString, format);
        QFETCH(QString, shown);
        QFETCH(QString, separator);
        db::setWorkstationDecimalSeparator(separator.at(0));
        const QString text = ui::formatNumber(value, format);
        db::setWorkstationDecimalSeparator(QChar());
        QCOMPARE(text, shown);
    }
};

QTEST_MAIN(DbGridTest)
#include "dbgrid_test.moc"
