#include <gtest/gtest.h>

#include "db/database.h"
#include "db/table.h"
#include "tempdatafolder.h"

using namespace chronodex::db;

namespace {

// A store on the test server whose connection the server drops in the middle of the work, as a
// restart of the server or a cut in the network would: the work in hand fails with a message
// that says what to check, and the next step works on a new connection.
class DroppedConnection : public TempDataFolder {
protected:
    void SetUp() override {
        TempDataFolder::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Table codes(db, "Code.db");
        ASSERT_FALSE(codes.open());
        for (int code : {1, 2, 3})
            addCode(codes, code);
    }

    static void addCode(Table& codes, int code) {
        ASSERT_FALSE(codes.append());
        ASSERT_FALSE(codes.setValue("Code", code));
        ASSERT_FALSE(codes.setValue("Desc", QStringLiteral("code %1").arg(code)));
        ASSERT_FALSE(codes.post());
    }

    // Ends every other session on the test database from a connection of its own.
    void dropOtherSessions() {
        ASSERT_EQ(
            m_store->runOnServerDatabase("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                         "WHERE datname = current_database() AND pid <> pg_backend_pid()"),
            QString());
    }
};

TEST_P(DroppedConnection, AReadIsMadeAgainOnANewConnection) {
    Table codes(db, "Code.db");
    ASSERT_FALSE(codes.open());
    ASSERT_EQ(codes.value("Code").toInt(), 1);
    dropOtherSessions();
    ASSERT_FALSE(codes.next());
    EXPECT_EQ(codes.value("Code").toInt(), 2);
    EXPECT_EQ(codes.recordCount(), 3);
}

// A write may have been done before the cut: the clerk is told to look, and the next try works.
TEST_P(DroppedConnection, AWriteInHandSaysToCheckAndTheNextOneIsStored) {
    Table codes(db, "Code.db");
    ASSERT_FALSE(codes.open());
    dropOtherSessions();
    ASSERT_FALSE(codes.append());
    ASSERT_FALSE(codes.setValue("Code", 4));
    const DbError lost = codes.post();
    ASSERT_TRUE(lost.failed());
    EXPECT_TRUE(lost.message.contains("connexion au serveur a été coupée")) << lost.message.toStdString();
    EXPECT_TRUE(lost.message.contains("vérifiez")) << lost.message.toStdString();
    ASSERT_FALSE(codes.post());
    Table check(db, "Code.db");
    ASSERT_FALSE(check.open());
    EXPECT_EQ(check.recordCount(), 4);
}

// The server ends the transaction with the connection: nothing after the cut may be written
// outside it, and nothing before the cut stays.
TEST_P(DroppedConnection, ATransactionCutShortWritesNothing) {
    Table codes(db, "Code.db");
    ASSERT_FALSE(codes.open());
    {
        Transaction tx(db);
        ASSERT_FALSE(tx.beginError());
        addCode(codes, 10);
        dropOtherSessions();
        ASSERT_FALSE(codes.append());
        ASSERT_FALSE(codes.setValue("Code", 11));
        EXPECT_TRUE(codes.post().failed());
        codes.cancel();
        ASSERT_FALSE(codes.append());
        ASSERT_FALSE(codes.setValue("Code", 12));
        EXPECT_TRUE(codes.post().failed());
        codes.cancel();
        const DbError commit = tx.commit();
        ASSERT_TRUE(commit.failed());
        EXPECT_TRUE(commit.message.contains("connexion au serveur a été coupée"))
            << commit.message.toStdString();
    }
    Table check(db, "Code.db");
    ASSERT_FALSE(check.open());
    EXPECT_EQ(check.recordCount(), 3);
    addCode(check, 13);
    EXPECT_EQ(check.recordCount(), 4);
}

// Only a server drops connections.
INSTANTIATE_TEST_SUITE_P(Stores, DroppedConnection, ::testing::Values(StoreKind::Server),
                         [](const ::testing::TestParamInfo<StoreKind>& info) {
                             return storeKindName(info.param);
                         });

}  // namespace
