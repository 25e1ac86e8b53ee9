#include <gtest/gtest.h>
#include <QTemporaryDir>

#include "db/database.h"
#include "db/table.h"
#include "teststore.h"

using namespace chronodex::db;

namespace {

// The values of every row in the table's key order.
QList<QList<Value>> rowsOf(Database& db, const char* table) {
    Table t(db, table);
    EXPECT_FALSE(t.open());
    QList<Row> rows;
    EXPECT_FALSE(t.fetchAll(&rows));
    QList<QList<Value>> out;
    for (const Row& r : rows)
        out.append(r.values);
    return out;
}

// A folder copied to the server and back keeps every value, blanks included, and every order.
TEST(StoreCopy, AFolderCopiedToTheServerAndBackKeepsEveryRowAndBlank) {
    QTemporaryDir dir;
    TestStore server(StoreKind::Server, dir.path());
    if (!server.skipReason().isEmpty())
        GTEST_SKIP() << server.skipReason().toStdString();
    const QString folder = dir.filePath("first"), back = dir.filePath("back");
    ASSERT_FALSE(Database::createDataFolder(folder));
    {
        Database db;
        ASSERT_FALSE(db.open(folder));
        Table card(db, "Card.DB"), punch(db, "punch.DB"), import(db, "Import.DB");
        ASSERT_FALSE(card.open());
        ASSERT_FALSE(punch.open());
        ASSERT_FALSE(import.open());
        for (int i = 0; i < 30; ++i) {
            ASSERT_FALSE(card.append());
            ASSERT_FALSE(card.setValue("Num_succ", 1 + i % 2));
            ASSERT_FALSE(card.setValue("Num_emp", i));
            ASSERT_FALSE(card.setValue("Nom", i % 3 ? QString("Émile %1").arg(i) : QString()));
            ASSERT_FALSE(card.setValue("CSuper", i % 2 == 0));
            ASSERT_FALSE(card.post());
            ASSERT_FALSE(punch.append());
            ASSERT_FALSE(punch.setValue("Num_succ", 1));
            ASSERT_FALSE(punch.setValue("Date_trav", QDate(2026, 12, 1).addDays(i)));
            ASSERT_FALSE(punch.setValue("Num_emp", i));
            if (i % 4) {
                ASSERT_FALSE(punch.setValue("Hrs_trav", i % 2 ? 0.0 : 7.25));
            }
            ASSERT_FALSE(punch.post());
        }
        // A table without rows is copied too.
        EXPECT_EQ(import.recordCount(), 0);
    }
    ASSERT_FALSE(Database::copyStore(folder, server.location()));
    ASSERT_FALSE(Database::copyStore(server.location(), back));
    Database a, b, s;
    ASSERT_FALSE(a.open(folder));
    ASSERT_FALSE(b.open(back));
    ASSERT_FALSE(s.open(server.location()));
    for (const char* table : {"Card.DB", "punch.DB", "Import.DB", "Lang.DB"}) {
        const QList<QList<Value>> original = rowsOf(a, table);
        EXPECT_EQ(rowsOf(s, table), original) << table;
        EXPECT_EQ(rowsOf(b, table), original) << table;
    }
    // A second copy onto tables that hold rows is refused and changes nothing.
    const DbError again = Database::copyStore(folder, server.location());
    EXPECT_EQ(again.code, DbError::Code::StoreFailure);
    EXPECT_TRUE(again.message.contains("Card.DB") || again.message.contains("System.db"))
        << again.message.toStdString();
    EXPECT_EQ(rowsOf(s, "Card.DB").size(), 30);
}

}  // namespace
