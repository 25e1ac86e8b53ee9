#include <gtest/gtest.h>
#include <QTemporaryDir>

#include "db/database.h"
#include "db/enginemessages.h"
#include "db/table.h"
#include "tempdatafolder.h"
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

// A bulk load (a store copy, a restore) builds the indexes after the rows are in: afterwards the
// table must look exactly as if its rows had been appended one by one.
using BulkLoad = TempDataFolder;

const TableDef& cardDef() {
    return *Catalogue::find(u"Card.DB");
}

// Cards of branch 1 in descending employee order, so that reading them in key order needs the
// index that the load built.
QList<Row> cards(int count) {
    QList<Row> rows;
    for (int i = count; i > 0; --i) {
        Row row;
        row.values.resize(cardDef().fields.size());
        row.values[cardDef().fieldIndex(u"Num_succ")] = 1;
        row.values[cardDef().fieldIndex(u"Num_emp")] = i;
        row.values[cardDef().fieldIndex(u"Num_car")] = 5000 + i;
        row.values[cardDef().fieldIndex(u"Nom")] = QStringLiteral("Nom %1").arg(i);
        rows.append(row);
    }
    return rows;
}

TableCheck checked(Database& db) {
    TableCheck check;
    const DbError e = db.backend().checkTable(cardDef(), 1000, &check);
    EXPECT_FALSE(e) << e.message.toStdString();
    return check;
}

TEST_P(BulkLoad, RowsLoadedIntoAnEmptyTableAreFoundThroughItsIndexesAfterwards) {
    QList<Row> rows = cards(300);
    ASSERT_FALSE(db.backend().begin());
    ASSERT_FALSE(db.backend().beginBulkLoad(cardDef()));
    QList<Row> first = rows.mid(0, 100), rest = rows.mid(100);
    ASSERT_FALSE(db.backend().insertMany(cardDef(), first));
    ASSERT_FALSE(db.backend().insertMany(cardDef(), rest));
    ASSERT_FALSE(db.backend().endBulkLoad(cardDef()));
    ASSERT_FALSE(db.backend().commit());

    const TableCheck check = checked(db);
    EXPECT_EQ(check.status, TableCheck::Status::Good) << check.findings.join('\n').toStdString();
    Table card(db, "Card.DB");
    ASSERT_FALSE(card.open());
    EXPECT_EQ(card.recordCount(), 300);
    EXPECT_EQ(card.value("Num_emp").toInt(), 1);
    ASSERT_FALSE(card.setIndexName("ixCardNumCar"));
    EXPECT_TRUE(card.findKey({1, 5123}));
    EXPECT_EQ(card.value("Nom").toText(), QStringLiteral("Nom 123"));
    // The unique key is live again: a second row with a key already held is refused.
    ASSERT_FALSE(card.append());
    ASSERT_FALSE(card.setValue("Num_succ", 1));
    ASSERT_FALSE(card.setValue("Num_emp", 7));
    ASSERT_FALSE(card.setValue("Num_car", 5007));
    EXPECT_EQ(card.post().code, DbError::Code::KeyViolation);
}

TEST_P(BulkLoad, ARepeatedKeyFailsWithKeyViolationAndLeavesNothingWritten) {
    QList<Row> rows = cards(50);
    rows.append(rows[20]);
    ASSERT_FALSE(db.backend().begin());
    ASSERT_FALSE(db.backend().beginBulkLoad(cardDef()));
    // The store may find the repeated key as the rows go in or when it builds the unique index.
    DbError e = db.backend().insertMany(cardDef(), rows);
    if (!e)
        e = db.backend().endBulkLoad(cardDef());
    EXPECT_EQ(e.code, DbError::Code::KeyViolation) << e.message.toStdString();
    EXPECT_EQ(e.message, messages::keyViolation("Card.DB"));
    ASSERT_FALSE(db.backend().rollback());

    Table card(db, "Card.DB");
    ASSERT_FALSE(card.open());
    EXPECT_EQ(card.recordCount(), 0);
    const TableCheck check = checked(db);
    EXPECT_EQ(check.status, TableCheck::Status::Good) << check.findings.join('\n').toStdString();
}

TEST_P(BulkLoad, IsRefusedOnATableThatHoldsRowsOrOutsideATransaction) {
    QList<Row> one = cards(1);
    EXPECT_EQ(db.backend().beginBulkLoad(cardDef()).message, messages::bulkLoadOutsideTransaction("Card.DB"));
    ASSERT_FALSE(db.backend().insertMany(cardDef(), one));
    ASSERT_FALSE(db.backend().begin());
    const DbError e = db.backend().beginBulkLoad(cardDef());
    EXPECT_EQ(e.message, messages::bulkLoadNotEmpty("Card.DB"));
    ASSERT_FALSE(db.backend().rollback());
    const TableCheck check = checked(db);
    EXPECT_EQ(check.status, TableCheck::Status::Good) << check.findings.join('\n').toStdString();
}

STORE_KINDS(BulkLoad);

}  // namespace
