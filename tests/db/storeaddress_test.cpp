/*
 * Tests the translation between the text of a store's address and the lines of an alias. The table
 * test parses an address into lines, then goes back both from the lines and from the text, so the
 * two forms must agree. Plain tests cover an alias with a password line, a folder path and the
 * short name.
 */
#include <gtest/gtest.h>

#include "db/aliasstore.h"
#include "db/storeaddress.h"

using namespace chronodex::db;

namespace {

struct AddressCase {
    const char* text;
    bool accepted;
    const char* aliasLines;  // joined by '|', when accepted
    const char* refusal;     // part of the message, when refused
};

class StoreAddressTest : public ::testing::TestWithParam<AddressCase> {};

// An address becomes alias lines and back without losing anything, and never carries a password.
TEST_P(StoreAddressTest, ParsesIntoAliasLinesOrRefusesInWords) {
    const AddressCase& c = GetParam();
    StoreAddress a;
    const DbError e = StoreAddress::parse(QString::fromUtf8(c.text), &a);
    // A refusal must say why in its message; the address is not looked at after a failure, so the
    // test ends here.
    if (!c.accepted) {
        ASSERT_TRUE(e.failed());
        EXPECT_TRUE(e.message.contains(QString::fromUtf8(c.refusal))) << e.message.toStdString();
        return;
    }
    ASSERT_FALSE(e) << e.message.toStdString();
    EXPECT_TRUE(a.isServer());
    EXPECT_EQ(a.aliasParams().join('|'), QString::fromUtf8(c.aliasLines));
    StoreAddress fromLines;
    ASSERT_FALSE(StoreAddress::fromAliasParams(a.aliasParams(), &fromLines));
    EXPECT_EQ(fromLines.text(), a.text());
    StoreAddress again;
    ASSERT_FALSE(StoreAddress::parse(a.text(), &again));
    EXPECT_EQ(again.aliasParams(), a.aliasParams());
}

// PORT, USER and SSLMODE lines appear only when the address gives them; no default is filled in.
// %20 becomes a space in the database name, and a socket folder given as host becomes the SERVER
// line. A password is refused both before the @ and as a parameter, and so are options and an
// address without a database.
INSTANTIATE_TEST_SUITE_P(
    Addresses, StoreAddressTest,
    ::testing::Values(AddressCase{"postgresql://clerk@db.example:5433/chronodex", true,
                                  "SERVER=db.example|PORT=5433|DATABASE=chronodex|USER=clerk", ""},
                      AddressCase{"postgresql://db/chrono%20dex?sslmode=verify-full", true,
                                  "SERVER=db|DATABASE=chrono dex|SSLMODE=verify-full", ""},
                      AddressCase{"postgres:///chronodex?host=/run/postgresql", true,
                                  "DATABASE=chronodex|SERVER=/run/postgresql", ""},
                      AddressCase{"postgresql://clerk:secret@db/chronodex", false, "", "mot de passe"},
                      AddressCase{"postgresql://db/chronodex?password=secret", false, "", "mot de passe"},
                      AddressCase{"postgresql://db/chronodex?options=-c%20x", false, "", "options"},
                      AddressCase{"postgresql://db:5432", false, "", "ne nomme pas de base"}));

TEST(StoreAddress, APasswordLineOfAnAliasIsRefusedAndAFolderStaysAFolder) {
    StoreAddress a;
    // The SERVER and DATABASE lines would do by themselves; the PASSWORD line makes the whole
    // alias fail, and the message names it.
    const DbError e =
        StoreAddress::fromAliasParams({"SERVER=db", "DATABASE=chronodex", "PASSWORD=secret"}, &a);
    EXPECT_TRUE(e.message.contains("PASSWORD=")) << e.message.toStdString();
    // A path without a scheme is no error: parse accepts it as a folder and keeps its text.
    ASSERT_FALSE(StoreAddress::parse("/srv/chronodex/data", &a));
    EXPECT_FALSE(a.isServer());
    EXPECT_EQ(a.text(), "/srv/chronodex/data");
}

// The status bar's short name puts the database first; a folder and an unreadable address stay
// as they are written.
TEST(StoreAddress, ShortNameNamesTheDatabaseAndItsServer) {
    // The user is left out and the port is shown when given; without a host, as in the next case,
    // the name says localhost.
    EXPECT_EQ(StoreAddress::shortName("postgresql://clerk@db.example:5433/chronodex"),
              "chronodex (db.example:5433)");
    EXPECT_EQ(StoreAddress::shortName("postgresql:///chronodex"), "chronodex (localhost)");
    EXPECT_EQ(StoreAddress::shortName("/srv/chronodex/data"), "/srv/chronodex/data");
    // There is no database to put first, so the text comes back unchanged; shortName returns only
    // a text and has no way to report an error.
    EXPECT_EQ(StoreAddress::shortName("postgresql://db:5432"), "postgresql://db:5432");
}

}  // namespace
