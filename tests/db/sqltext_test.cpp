#include <gtest/gtest.h>

#include <sqlite3.h>

#include "db/sqltext.h"

using namespace chronodex::db;

namespace {

struct QuoteCase {
    const char* name;
    QString identifier;
    QByteArray quoted;
};

class QuotedName : public ::testing::TestWithParam<QuoteCase> {};

// A name is quoted the standard way, an inner quote doubled, so that no name can end its quotes
// and go on as SQL; a name holding a NUL, where SQL text ends, has no quoted form.
TEST_P(QuotedName, IsOneIdentifierWhateverItHolds) {
    EXPECT_EQ(sqltext::quoted(GetParam().identifier), GetParam().quoted);
    if (GetParam().quoted.isEmpty())
        return;
    // The store reads it back as the very name.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    const QByteArray sql = "CREATE TABLE " + GetParam().quoted + " (a); SELECT name FROM sqlite_master";
    EXPECT_EQ(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master", -1, &s, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    EXPECT_EQ(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))),
              GetParam().identifier);
    EXPECT_EQ(sqlite3_step(s), SQLITE_DONE) << "one table, nothing else";
    sqlite3_finalize(s);
    sqlite3_close(db);
}

INSTANTIATE_TEST_SUITE_P(Names, QuotedName,
                         ::testing::Values(QuoteCase{"Plain", "Card", "\"Card\""},
                                           QuoteCase{"Dollar", "Card$primary", "\"Card$primary\""},
                                           QuoteCase{"InnerQuote", "a\"b", "\"a\"\"b\""},
                                           QuoteCase{"BreakOut", "x\"; DROP TABLE \"Card\"; --",
                                                     "\"x\"\"; DROP TABLE \"\"Card\"\"; --\""},
                                           QuoteCase{"CommentMarks", "x /* y */ -- z", "\"x /* y */ -- z\""},
                                           QuoteCase{"Accented", "Départ", "\"D\xC3\xA9part\""},
                                           QuoteCase{"Nul", QString("a") + QChar(0) + "b", QByteArray()}),
                         [](const ::testing::TestParamInfo<QuoteCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
