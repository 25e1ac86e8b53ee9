// What a view that shows only a few rows asks of a cursor: rows at a position, rows beside a row,
// a jump to a row, a count that follows every change, and text conditions without regard to case.
#include <QTemporaryDir>
#include <QTest>

#include "db/database.h"
#include "db/table.h"

using namespace chronodex::db;

// The store is filled once in initTestCase and shared by the slots, each of which opens its own
// Table. Qt runs the slots in the order they are declared, so one that adds or removes rows must
// leave 500 behind for those after it.
class RowWindowTest : public QObject {
    Q_OBJECT
private:
    static constexpr int kRows = 500;
    QTemporaryDir m_dir;
    Database m_db;

    // The first value of a row is its Code, which is enough to tell the rows apart.
    static QList<int> codes(const QList<Row>& rows) {
        QList<int> out;
        for (const Row& r : rows)
            out << int(r.values[0].toInt());
        return out;
    }

private slots:
    void initTestCase() {
        QVERIFY(!Database::createDataFolder(m_dir.filePath("data")));
        QVERIFY(!m_db.open(m_dir.filePath("data")));
        Table t(m_db, "Code.db");
        QVERIFY(!t.open());
        // One transaction around the 500 posts saves a commit for each of them.
        Transaction tx(m_db);
        const QStringList names = {"Dupont", "Côté", "D'Amours", "ÉLISE"};
        // Row i gets code i * 10, so position p, counted from 0, holds (p + 1) * 10: position 300
        // is code 3010. The four names take turns, which gives each of them 125 rows.
        for (int i = 1; i <= kRows; ++i) {
            QVERIFY(!t.append());
            QVERIFY(!t.setValue("Code", i * 10));
            QVERIFY(!t.setValue("Desc", names[i % names.size()]));
            QVERIFY(!t.post());
        }
        QVERIFY(!tx.commit());
    }

    // total is the row count when the caller knows it, which allows a position to be reached from
    // the end. The rows must be the same with or without it. Asking for more than there is gives
    // what is left: 5 rows from position 498 are only 2.
    void rowsAtAPosition_data() {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("total");  // -1: not given
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("from the start") << 0 << 3 << -1 << QList<int>{10, 20, 30};
        QTest::newRow("near the end, counted from the end")
            << kRows - 2 << 5 << kRows << QList<int>{4990, 5000};
        QTest::newRow("near the end without the total") << kRows - 2 << 5 << -1 << QList<int>{4990, 5000};
        QTest::newRow("past the end") << kRows << 3 << kRows << QList<int>{};
        QTest::newRow("the middle from the end") << 300 << 2 << kRows << QList<int>{3010, 3020};
    }
    void rowsAtAPosition() {
        QFETCH(int, position);
        QFETCH(int, count);
        QFETCH(int, total);
        QFETCH(QList<int>, expected);
        Table t(m_db, "Code.db");
        QVERIFY(!t.open());
        QList<Row> rows;
        QVERIFY(!t.readRows(position, count, &rows, total));
        QCOMPARE(codes(rows), expected);
        QCOMPARE(t.value("Code").toInt(), 10);  // the cursor did not move
    }

    void rowsBesideARow() {
        Table t(m_db, "Code.db");
        QVERIFY(!t.open());
        QList<Row> anchor;
        // Positions start at 0, so position 10 is the row with code 110.
        QVERIFY(!t.readRows(10, 1, &anchor));
        QList<Row> rows;
        QVERIFY(!t.readRowsNear(anchor.first(), true, 3, &rows));
        QCOMPARE(codes(rows), (QList<int>{120, 130, 140}));
        // false takes the rows before the anchor, nearest first, hence the falling codes; the
        // anchor itself is in neither list.
        QVERIFY(!t.readRowsNear(anchor.first(), false, 3, &rows));
        QCOMPARE(codes(rows), (QList<int>{100, 90, 80}));
    }

    void aJumpToARowSetsTheRecordNumber() {
        Table t(m_db, "Code.db");
        QVERIFY(!t.open());
        QList<Row> rows;
        QVERIFY(!t.readRows(400, 1, &rows));
        // The position handed over counts from 0 and recNo from 1, so 400 becomes record 401, and
        // next goes on from there.
        QVERIFY(!t.moveToRow(rows.first(), 400));
        QCOMPARE(t.value("Code").toInt(), 4010);
        QCOMPARE(t.recNo(), 401);
        QVERIFY(!t.next());
        QCOMPARE(t.value("Code").toInt(), 4020);
        QCOMPARE(t.recNo(), 402);
    }

    // The count is kept between moves, but never past a change by this cursor, another cursor or
    // another connection.
    void theCountFollowsEveryChange() {
        Table t(m_db, "Code.db");
        QVERIFY(!t.open());
        // Counting before any change gives the cursor a value that could go stale.
        QCOMPARE(t.recordCount(), kRows);
        Table other(m_db, "Code.db");
        QVERIFY(!other.open());
        QVERIFY(!other.insert());
        // Code 1 is free, as the stored codes are multiples of 10.
        QVERIFY(!other.setValue("Code", 1));
        QVERIFY(!other.post());
        QCOMPARE(t.recordCount(), kRows + 1);
        Database second;
        QVERIFY(!second.open(m_dir.filePath("data")));
        Table far(second, "Code.db");
        QVERIFY(!far.open());
        QVERIFY(far.findKey({1}));
        // Takes out the row that was added above, through the other connection, which brings the
        // table back to 500 for the next slot.
        QVERIFY(!far.remove());
        QVERIFY(!t.refresh());
        QCOMPARE(t.recordCount(), kRows);
    }

    void textWithoutRegardToCase_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("found");
        QTest::newRow("lower case") << "dupont" << kRows / 4;
        QTest::newRow("accented, lower case") << "côté" << kRows / 4;
        QTest::newRow("capital accent") << "élise" << kRows / 4;
        QTest::newRow("apostrophe") << "d'amours" << kRows / 4;
        // The quotes are compared as part of the text, so the condition keeps its meaning and
        // finds no row.
        QTest::newRow("a quote is a character") << "x' or '1'='1" << 0;
    }
    void textWithoutRegardToCase() {
        QFETCH(QString, typed);
        QFETCH(int, found);
        Table t(m_db, "Code.db");
        QVERIFY(!t.open());
        // Accented letters must be folded too: élise has to find ÉLISE, which folding plain ASCII
        // letters would miss.
        QVERIFY(!t.setFilter(Condition::eq("Desc", Value(typed)).ignoringCase()));
        QCOMPARE(t.recordCount(), found);
        // Without it the case counts.
        QVERIFY(!t.setFilter(Condition::eq("Desc", Value(typed))));
        QCOMPARE(t.recordCount(), 0);
    }
};

// Supplies a main with a QCoreApplication, so the test runs without a display.
QTEST_GUILESS_MAIN(RowWindowTest)
#include "rowwindow_test.moc"
