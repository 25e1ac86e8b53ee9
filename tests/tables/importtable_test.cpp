/*
 * Checks that sortInKeyOrder restores the key order from five starting orders, and that a row
 * written through ImportTable can be read back, found by its key, refused and marked as rejected.
 * The sorting tests work on rows in memory and compare only row ids. The storage tests each make a
 * data folder of their own, write through ImportTable and read back through a separate cursor, so
 * they compare what the table holds. A db::DbError tests true on failure, hence ASSERT_FALSE
 * around steps that must succeed.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <QTemporaryDir>
#include <algorithm>
#include <random>

#include "db/database.h"
#include "db/table.h"
#include "tables/importtable.h"

using namespace chronodex;
using namespace chronodex::tables;

namespace {

// An Import.DB row with the given key; the row id tells rows apart in the checks.
db::Row punch(int card, int day, int minute, int code, std::int64_t rid) {
    ImportRow row;
    row.Num_succ = 1;
    row.Card_id = card;
    row.Date_trav = QDate(2026, 3, 1).addDays(day);
    row.Punch_time = QTime(0, 0).addSecs(minute * 60);
    row.Code_val = code;
    return {rid, importRowValues(row)};
}

// Two dates of punches of a few cards, with equal times on one card, in key order.
QList<db::Row> inKeyOrder() {
    QList<db::Row> rows;
    std::int64_t rid = 1;
    for (int card : {7, 12, 30})
        for (int day : {0, 1}) {
            // The two punches at 480 (08:00) get codes 0 and 1, so the code alone decides their
            // order. In all, 3 cards x 2 dates x 4 punches give 24 rows, with ids 1 to 24 in the
            // expected order.
            int code = 0;
            for (int minute : {300, 480, 480, 1020}) {
                rows.append(punch(card, day, minute, minute == 480 ? code++ : 0, rid));
                ++rid;
            }
        }
    return rows;
}

std::vector<std::int64_t> rids(const QList<db::Row>& rows) {
    std::vector<std::int64_t> out;
    for (const db::Row& r : rows)
        out.push_back(r.rid);
    return out;
}

enum class Arrangement { KeyOrder, DateIndexOrder, Reversed, Shuffled, ThreeRuns };

class SortInKeyOrderTest : public testing::TestWithParam<Arrangement> {};

// The rows come back in key order however they were read: in key order already, as the date
// index gives them (one run per date), or in any other order.
TEST_P(SortInKeyOrderTest, GivesTheKeyOrder) {
    const QList<db::Row> expected = inKeyOrder();
    QList<db::Row> rows = expected;
    // Puts the date before the card, so each date becomes one ascending run: 12 rows of 1 March,
    // then 12 of 2 March.
    const auto dateThenCard = [](const db::Row& a, const db::Row& b) {
        const auto key = [](const db::Row& r) {
            return std::make_tuple(r.values[Date_trav].toDate(), r.values[Card_id].toInt(),
                                   r.values[Punch_time].toDouble(), r.values[Code_val].toInt(), r.rid);
        };
        return key(a) < key(b);
    };
    switch (GetParam()) {
        case Arrangement::KeyOrder:
            break;
        case Arrangement::DateIndexOrder:
            std::sort(rows.begin(), rows.end(), dateThenCard);
            break;
        case Arrangement::Reversed:
            std::reverse(rows.begin(), rows.end());
            break;
        case Arrangement::Shuffled:
            std::shuffle(rows.begin(), rows.end(), std::mt19937(42));
            break;
        case Arrangement::ThreeRuns:
            std::sort(rows.begin(), rows.end(), dateThenCard);
            // Moves the first 5 of the 12 rows of 1 March to the end. The runs are then the other
            // 7 of that date, the 12 of 2 March and the 5 moved ones, so the lowest keys come
            // last.
            std::rotate(rows.begin(), rows.begin() + 5, rows.end());
            break;
    }
    sortInKeyOrder(&rows);
    EXPECT_EQ(rids(rows), rids(expected));
}

std::string arrangementName(const testing::TestParamInfo<Arrangement>& info) {
    // Indexed by the enum's value, so the names must stand in the order of the enumerators.
    static const char* const names[] = {"KeyOrder", "DateIndexOrder", "Reversed", "Shuffled", "ThreeRuns"};
    return names[int(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Arrangements, SortInKeyOrderTest,
                         testing::Values(Arrangement::KeyOrder, Arrangement::DateIndexOrder,
                                         Arrangement::Reversed, Arrangement::Shuffled,
                                         Arrangement::ThreeRuns),
                         arrangementName);

// A new data folder, its Import.DB written through the one writer.
struct ImportTableTest : testing::Test {
    // Declared before db, so it is destroyed after it: the database object is gone before its
    // folder is removed.
    QTemporaryDir dir;
    db::Database db;

    void SetUp() override {
        ASSERT_FALSE(db::Database::createDataFolder(dir.filePath("data")));
        ASSERT_FALSE(db.open(dir.filePath("data")));
    }

    QList<ImportRow> stored() {
        db::Table t(db, "Import.DB");
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and cannot stand
        // in a function that returns a list.
        EXPECT_FALSE(t.open());
        QList<db::Row> rows;
        EXPECT_FALSE(t.fetchAll(&rows));
        QList<ImportRow> out;
        for (const db::Row& r : rows)
            out.append(importRowFromValues(r.values));
        return out;
    }
};

// A row with every field set to something other than its default.
ImportRow fullRow() {
    ImportRow row;
    row.Num_succ = 12;
    row.Card_id = 1234;
    row.Date_trav = QDate(2003, 3, 5);
    row.Punch_time = QTime(9, 7, 30);
    row.Code_val = 3;
    row.Id = "A";
    row.Security = 0;
    row.DST = 1;
    row.Super_id = 55;
    row.Super_code = 7;
    row.Field10 = "123456";
    row.Field12 = "abc";
    row.Field13 = "x";
    row.Field14 = "E";
    return row;
}

TEST_F(ImportTableTest, StoredRowReadsBackAsWrittenAndIsFoundByItsKey) {
    tables::ImportTable writer(db);
    ASSERT_FALSE(writer.open());
    const ImportRow row = fullRow();
    db::DbError error;
    EXPECT_FALSE(writer.contains(row.key(), &error));
    ASSERT_FALSE(writer.insert(row));
    EXPECT_TRUE(writer.contains(row.key(), &error));
    ImportRow later = row;
    later.Punch_time = QTime(9, 8);
    EXPECT_FALSE(writer.contains(later.key(), &error));
    // The error is checked as well, so that false above means "not found" and not a failed lookup.
    EXPECT_FALSE(error);
    EXPECT_EQ(stored(), QList<ImportRow>{row});
}

TEST_F(ImportTableTest, KeyStoredAlreadyIsRefusedAndTheWriterGoesOn) {
    tables::ImportTable writer(db);
    ImportRow row = fullRow();
    ASSERT_FALSE(writer.insert(row));
    ImportRow again = row;
    // Field10 is not in the key, so the changed row still collides with the first. Code_val is, so
    // 4 instead of 3 makes a new key, and the same writer must still take it after the refusal.
    again.Field10 = "other";
    EXPECT_EQ(writer.insert(again).code, db::DbError::Code::KeyViolation);
    row.Code_val = 4;
    ASSERT_FALSE(writer.insert(row));
    EXPECT_EQ(stored().size(), 2);
}

struct MisfitCase {
    const char* field;
    void (*spoil)(ImportRow&);
};

class ImportTableMisfit : public ImportTableTest, public testing::WithParamInterface<MisfitCase> {};

// A value too big for its field or holding a line break is refused by name, and nothing is stored.
TEST_P(ImportTableMisfit, IsRefusedNamingTheFieldAndNothingIsStored) {
    tables::ImportTable writer(db);
    ImportRow row = fullRow();
    GetParam().spoil(row);
    const db::DbError e = writer.insert(row);
    EXPECT_EQ(e.code, db::DbError::Code::ValueDoesNotFit);
    EXPECT_TRUE(e.message.contains(QLatin1String(GetParam().field))) << qPrintable(e.message);
    EXPECT_TRUE(stored().isEmpty());
}

// Each case spoils one field of a row that is otherwise accepted. Id, Field10 and Field13 get one
// character more than fullRow() gives them. Field12 gets three characters, as many as the accepted
// "abc", so its line break alone is the reason. A lone tab in Field14 is refused too.
INSTANTIATE_TEST_SUITE_P(Fields, ImportTableMisfit,
                         testing::Values(MisfitCase{"Id", [](ImportRow& r) { r.Id = "AB"; }},
                                         MisfitCase{"Field10", [](ImportRow& r) { r.Field10 = "1234567"; }},
                                         MisfitCase{"Field12", [](ImportRow& r) { r.Field12 = "a\nb"; }},
                                         MisfitCase{"Field13", [](ImportRow& r) { r.Field13 = "xy"; }},
                                         MisfitCase{"Field14", [](ImportRow& r) { r.Field14 = "\t"; }}),
                         [](const testing::TestParamInfo<MisfitCase>& info) {
                             return std::string(info.param.field);
                         });

TEST_F(ImportTableTest, RejectedMarkIsSetOnceAndAMissingRecordIsAnError) {
    tables::ImportTable writer(db);
    ImportRow row = fullRow();
    row.Field14.clear();
    ASSERT_FALSE(writer.insert(row));
    db::Table cursor(db, "Import.DB");
    ASSERT_FALSE(cursor.open());
    ASSERT_FALSE(markImportRejected(cursor, importRowValues(row)));
    ASSERT_EQ(stored().size(), 1);
    EXPECT_EQ(stored().first().Field14, "E");
    // Already marked as read: nothing to look for.
    row.Field14 = "E";
    EXPECT_FALSE(markImportRejected(cursor, importRowValues(row)));

    ImportRow gone = fullRow();
    // The mark has to be cleared here: with "E" the call would end early with success, as above,
    // and not look for card 99, which is not stored.
    gone.Field14.clear();
    gone.Card_id = 99;
    EXPECT_EQ(markImportRejected(cursor, importRowValues(gone)).code, db::DbError::Code::NoRecord);
}

}  // namespace
