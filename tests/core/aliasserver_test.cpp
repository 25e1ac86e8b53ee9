#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/aliasediting.h"
#include "db/aliasstore.h"
#include "db/database.h"
#include "teststore.h"

using namespace chronodex;

namespace {

// An installation whose QTA points at a folder, as before a move to a server.
struct AliasFixture : testing::Test {
    QTemporaryDir dir;
    db::AliasStore aliases{dir.filePath("chronodex.ini")};

    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        aliases.addStandardAlias("QTA", dir.filePath("data"), "PARADOX");
        ASSERT_FALSE(aliases.save());
    }

    // What another program reads from the settings file.
    db::AliasStore reread() const {
        db::AliasStore again(dir.filePath("chronodex.ini"));
        EXPECT_FALSE(again.load());
        return again;
    }
};

struct RefusedAddress {
    const char* name;
    const char* address;
};

class AliasServerRefusal : public AliasFixture, public testing::WithParamInterface<RefusedAddress> {};

TEST_P(AliasServerRefusal, LeavesTheAliasOnItsFolder) {
    db::DbError error;
    EXPECT_EQ(core::aliasediting::applyServer(aliases, "QTA", GetParam().address, &error),
              core::aliasediting::Outcome::Failed);
    EXPECT_FALSE(error.message.isEmpty());
    const db::AliasStore after = reread();
    EXPECT_EQ(after.driver("QTA"), "PARADOX");
    EXPECT_EQ(after.path("QTA"), dir.filePath("data"));
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, AliasServerRefusal,
    testing::Values(RefusedAddress{"PasswordInTheAddress",
                                   "postgresql://clerk:secret@127.0.0.1:5432/chronodex"},
                    RefusedAddress{"NoServerListening", "postgresql://clerk@127.0.0.1:1/chronodex"},
                    RefusedAddress{"NotAnAddress", "postgresql://"}),
    [](const testing::TestParamInfo<RefusedAddress>& info) { return std::string(info.param.name); });

TEST_F(AliasFixture, PointsQtaAtADatabaseThatHoldsTheTables) {
    TestStore server(StoreKind::Server, dir.path());
    if (!server.skipReason().isEmpty())
        GTEST_SKIP() << server.skipReason().toStdString();
    db::DbError error;
    // An empty database is no installation yet: the alias stays where it was.
    EXPECT_EQ(core::aliasediting::applyServer(aliases, "QTA", server.location(), &error),
              core::aliasediting::Outcome::Failed);
    EXPECT_FALSE(error.message.isEmpty());
    EXPECT_EQ(reread().driver("QTA"), "PARADOX");

    ASSERT_FALSE(db::Database::createDataFolder(server.location()));
    EXPECT_EQ(core::aliasediting::applyServer(aliases, "QTA", server.location(), &error),
              core::aliasediting::Outcome::Changed)
        << error.message.toStdString();
    const db::AliasStore after = reread();
    EXPECT_EQ(after.driver("QTA"), "POSTGRESQL");
    db::Database store;
    EXPECT_FALSE(store.openAlias(after, "QTA"));
    EXPECT_TRUE(store.isOpen());
}

}  // namespace
