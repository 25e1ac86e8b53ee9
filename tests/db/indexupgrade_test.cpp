/*
 * Checks that opening a store brings its outdated secondary indexes up to date without losing
 * rows. The test writes a card through Database and Table, then uses a plain SQLite connection to
 * put a narrower index in place and reset user_version. It opens the store again and compares the
 * index columns with the expected ones. Each Database lives in its own block, so it is gone before
 * the plain connection touches the file.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <QDir>
#include <QTemporaryDir>

#include "db/database.h"
#include "db/table.h"

using namespace chronodex::db;

namespace {

class IndexUpgrade : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_FALSE(Database::createDataFolder(dir.path()));
    }
    QString storeFile() const { return QDir(dir.path()).filePath(Database::kStoreFileName); }

    // Runs SQL on the store file, as an older version of the suite left it.
    void exec(const char* sql) {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(storeFile().toUtf8().constData(), &raw), SQLITE_OK);
        char* message = nullptr;
        // sqlite3_exec runs the statements in turn and stops at the first failure. The message
        // stays null on success, and sqlite3_free accepts null.
        EXPECT_EQ(sqlite3_exec(raw, sql, nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
        sqlite3_free(message);
        sqlite3_close(raw);
    }

    QStringList columns(const char* index) {
        sqlite3* raw = nullptr;
        EXPECT_EQ(sqlite3_open(storeFile().toUtf8().constData(), &raw), SQLITE_OK);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(raw, "SELECT name FROM pragma_index_info(?) ORDER BY seqno", -1, &s, nullptr);
        sqlite3_bind_text(s, 1, index, -1, SQLITE_STATIC);
        QStringList out;
        while (sqlite3_step(s) == SQLITE_ROW)
            out.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))));
        sqlite3_finalize(s);
        sqlite3_close(raw);
        return out;
    }

    QTemporaryDir dir;
};

// Stores made before secondary indexes held the rest of the primary key are upgraded when they
// are opened, and their rows stay.
TEST_F(IndexUpgrade, OlderIndexesAreMadeAgainOnOpen) {
    {
        Database db;
        ASSERT_FALSE(db.open(dir.path()));
        Table card(db, "Card.DB");
        ASSERT_FALSE(card.open());
        ASSERT_FALSE(card.append());
        for (const auto& [field, value] : {std::pair<const char*, Value>{"Num_succ", 1},
                                           {"Num_emp", 7},
                                           {"Num_car", 70},
                                           {"Succ_rsp", 1},
                                           {"Num_dep", 2}})
            ASSERT_FALSE(card.setValue(field, value));
        ASSERT_FALSE(card.post());
    }
    exec(
        "DROP INDEX \"punch$ixPunchNumEmp\"; CREATE INDEX \"punch$ixPunchNumEmp\" ON \"punch\" "
        "(\"Num_succ\", \"Num_emp\"); PRAGMA user_version = 0;");
    // Confirms that the narrow index is really there; otherwise the check after reopening could
    // pass without any upgrade.
    ASSERT_EQ(columns("punch$ixPunchNumEmp"), (QStringList{"Num_succ", "Num_emp"}));
    {
        Database db;
        ASSERT_FALSE(db.open(dir.path()));
        Table card(db, "Card.DB");
        ASSERT_FALSE(card.open());
        ASSERT_FALSE(card.setIndexName("ixCardNumCar"));
        // The key values follow the index columns: branch 1, then card number 70. Finding employee
        // 7 shows that the row survived and can be reached through the index.
        ASSERT_TRUE(card.findKey({1, 70}));
        EXPECT_EQ(card.value("Num_emp").toInt(), 7);
    }
    // The two original columns keep their place in front, so lookups on them still work, and the
    // remaining key columns follow.
    EXPECT_EQ(columns("punch$ixPunchNumEmp"),
              (QStringList{"Num_succ", "Num_emp", "Date_trav", "Succ_rsp", "Num_dep"}));
    EXPECT_EQ(columns("Card$ixCardNumCar"),
              (QStringList{"Num_succ", "Num_car", "Num_emp", "Succ_rsp", "Model", "Num_dep"}));
}

}  // namespace
