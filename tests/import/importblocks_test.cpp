// The import writes its lines in blocks: which lines are refused, the reject file and the counts
// must be those of one line at a time, on both stores, wherever the blocks end.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "db/database.h"
#include "db/table.h"
#include "import/importdatafile.h"
#include "tables/importtable.h"
#include "teststore.h"

using namespace chronodex;

namespace {

// A punch data line of branch 1 on 01/12/26; `card` and `time` ("0800") make its key, and a
// bad date stands in for a key that cannot be read.
QByteArray line(int card, const char* time, const char* date = "261201") {
    return QStringLiteral(
               "\"@\",\"001\",\"1\",\"%1\",\"%2\",\"0\",\"0\",\"%3\",\"0\",\"\",\"0\",\"\",\"\",\"\"\r\n")
        .arg(QLatin1String(date), QLatin1String(time))
        .arg(card)
        .toLatin1();
}

QByteArray rejectLine(int card, const char* hhmm) {
    return QStringLiteral("1  %1  01-12-26  %2:%3:00  0\r\n")
        .arg(card)
        .arg(QLatin1String(hhmm, 2), QLatin1String(hhmm + 2, 2))
        .toLatin1();
}

struct Punch {
    int card;
    const char* time;
};

struct BlockCase {
    const char* name;
    std::vector<Punch> stored;  // imported before
    std::vector<Punch> file;
    int blockSize;
    int imported;
    std::vector<Punch> refused;  // the reject file, in its order
};

// A fresh store of the kind `kind()` gives.
class StoreFixture {
protected:
    void makeStore(StoreKind kind) {
        ASSERT_TRUE(dir.isValid());
        store = std::make_unique<TestStore>(kind, dir.path());
        if (!store->skipReason().isEmpty())
            GTEST_SKIP() << store->skipReason().toStdString();
        ASSERT_FALSE(db::Database::createDataFolder(store->location()));
        ASSERT_FALSE(db.open(store->location()));
    }

    QString write(const QString& name, const std::vector<Punch>& punches, const QByteArray& tail = {}) {
        QByteArray text;
        for (const Punch& p : punches)
            text += line(p.card, p.time);
        text += tail;
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        EXPECT_EQ(f.write(text), text.size());
        return f.fileName();
    }

    QByteArray rejectFile() {
        QFile f(dir.filePath("Reject.dat"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }

    std::int64_t importRows() {
        db::Table t(db, "Import.DB");
        EXPECT_FALSE(t.open());
        return t.recordCount();
    }

    QTemporaryDir dir;
    std::unique_ptr<TestStore> store;
    db::Database db;
};

class ImportBlocksTest : public StoreFixture,
                         public testing::TestWithParam<std::tuple<StoreKind, BlockCase>> {
protected:
    void SetUp() override { makeStore(std::get<0>(GetParam())); }
};

class ImportBlockStopsTest : public StoreFixture, public testing::TestWithParam<StoreKind> {
protected:
    void SetUp() override { makeStore(GetParam()); }
};

TEST_P(ImportBlocksTest, RefusesTheLinesOfOneLineAtATime) {
    const BlockCase& c = std::get<1>(GetParam());
    if (!c.stored.empty()) {
        import::ImportDataFile first(db);
        first.setRejectFilePath(dir.filePath("Reject.dat"));
        ASSERT_TRUE(first.ImportData(write("stored.dat", c.stored))) << first.lastError().toStdString();
    }
    import::ImportDataFile importer(db);
    importer.setRejectFilePath(dir.filePath("Reject.dat"));
    importer.setBlockSize(c.blockSize);
    ASSERT_TRUE(importer.ImportData(write("file.dat", c.file))) << importer.lastError().toStdString();
    EXPECT_EQ(importer.imported(), c.imported);
    EXPECT_EQ(importer.refused(), int(c.refused.size()));
    QByteArray expected;
    for (const Punch& p : c.refused)
        expected += rejectLine(p.card, p.time);
    EXPECT_EQ(rejectFile(), c.refused.empty() ? QByteArray("<none>") : expected);
    EXPECT_EQ(importRows(), std::int64_t(c.stored.size()) + c.imported);
}

// A key that cannot be read stops the import: the lines of its block before it are written,
// their refusals in the reject file, and nothing after it.
TEST_P(ImportBlockStopsTest, BadKeyInsideABlockKeepsTheBlocksLinesBefore) {
    import::ImportDataFile importer(db);
    importer.setRejectFilePath(dir.filePath("Reject.dat"));
    importer.setBlockSize(10);
    const QString file = write("bad.dat", {{1, "0800"}, {2, "0800"}, {1, "0800"}},
                               line(3, "0800", "261301") + line(4, "0800"));
    EXPECT_FALSE(importer.ImportData(file));
    EXPECT_TRUE(importer.lastError().contains("ligne 4")) << importer.lastError().toStdString();
    EXPECT_EQ(importer.imported(), 2);
    EXPECT_EQ(importer.refused(), 1);
    EXPECT_EQ(rejectFile(), rejectLine(1, "0800"));
    EXPECT_EQ(importRows(), 2);
}

// The writer's own check: a value too long for its field is refused at once, naming the field,
// and keeps nothing; the rows queued before it are written, a repeated key refused.
TEST_P(ImportBlockStopsTest, QueuedRowsAreWrittenOrRefusedAndAValueThatDoesNotFitIsNotQueued) {
    tables::ImportTable table(db);
    tables::ImportRow row;
    row.Num_succ = 1;
    row.Card_id = 7;
    row.Date_trav = QDate(2026, 12, 1);
    row.Punch_time = QTime(8, 0);
    row.Id = "@";
    ASSERT_FALSE(db.beginTransaction());
    ASSERT_FALSE(table.insert(row));
    ASSERT_FALSE(table.queue(row));  // held by the stored row
    row.Card_id = 8;
    ASSERT_FALSE(table.queue(row));
    ASSERT_FALSE(table.queue(row));  // held by the row queued before
    tables::ImportRow tooLong = row;
    tooLong.Card_id = 9;
    tooLong.Id = QString(200, 'x');
    const db::DbError e = table.queue(tooLong);
    EXPECT_EQ(e.code, db::DbError::Code::ValueDoesNotFit);
    EXPECT_TRUE(e.message.contains("Id")) << e.message.toStdString();
    EXPECT_EQ(table.queued(), 3);
    QList<bool> written;
    qsizetype done = -1;
    ASSERT_FALSE(table.writeQueued(&written, &done));
    EXPECT_EQ(done, 3);
    EXPECT_EQ(written, QList<bool>({false, true, false}));
    EXPECT_EQ(table.queued(), 0);
    ASSERT_FALSE(db.commitTransaction());
    EXPECT_EQ(importRows(), 2);
}

const BlockCase kCases[] = {
    {"RepeatedInsideABlock", {}, {{1, "0800"}, {2, "0800"}, {1, "0800"}, {3, "0800"}}, 10, 3, {{1, "0800"}}},
    {"HeldByAStoredRow", {{2, "0800"}}, {{1, "0800"}, {2, "0800"}, {3, "0800"}}, 10, 2, {{2, "0800"}}},
    {"RepeatedAcrossBlockEnds",
     {},
     {{1, "0800"}, {2, "0800"}, {1, "0800"}, {3, "0800"}, {2, "0800"}, {4, "0800"}},
     2,
     4,
     {{1, "0800"}, {2, "0800"}}},
    {"StoredAndRepeatedInTurn",
     {{1, "0800"}, {3, "0800"}},
     {{1, "0800"}, {2, "0800"}, {2, "0800"}, {3, "0800"}, {4, "0800"}, {1, "0800"}, {5, "0800"}, {6, "0800"}},
     2,
     4,
     {{1, "0800"}, {2, "0800"}, {3, "0800"}, {1, "0800"}}},
    {"EveryLineHeld",
     {{1, "0800"}, {2, "0800"}, {3, "0800"}},
     {{1, "0800"}, {2, "0800"}, {3, "0800"}},
     2,
     0,
     {{1, "0800"}, {2, "0800"}, {3, "0800"}}},
    {"BlocksOfOneLine",
     {{2, "0800"}},
     {{1, "0800"}, {2, "0800"}, {1, "0800"}, {3, "0800"}},
     1,
     2,
     {{2, "0800"}, {1, "0800"}}},
    {"NoneHeld", {{9, "0800"}}, {{1, "0800"}, {2, "0800"}, {3, "0800"}}, 2, 3, {}},
};

INSTANTIATE_TEST_SUITE_P(Stores, ImportBlocksTest,
                         testing::Combine(testing::Values(StoreKind::Embedded, StoreKind::Server),
                                          testing::ValuesIn(kCases)),
                         [](const testing::TestParamInfo<ImportBlocksTest::ParamType>& info) {
                             return std::string(std::get<1>(info.param).name) + '_' +
                                    storeKindName(std::get<0>(info.param));
                         });

INSTANTIATE_TEST_SUITE_P(Stores, ImportBlockStopsTest,
                         testing::Values(StoreKind::Embedded, StoreKind::Server),
                         [](const testing::TestParamInfo<StoreKind>& info) {
                             return storeKindName(info.param);
                         });

}  // namespace
