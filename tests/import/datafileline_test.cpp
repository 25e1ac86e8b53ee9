/*
 * Tests the code that turns one line of a punch data file into an import row, and back into text
 * for the reject file and the preview. A line is first cut into 14 fields, and those fields then
 * go to the conversion, the reject line or the preview. Most tests skip the cutting: they take the
 * same good list of field texts, change one entry and check the outcome, so that a failure points
 * at that field. The text limits come from the table catalogue, which is why the field positions
 * are checked against it too.
 */
#include <gtest/gtest.h>

#include "clock/punchrecord.h"
#include "db/catalogue.h"
#include "import/datafileline.h"
#include "tables/importtable.h"

using namespace chronodex::clock;

using namespace chronodex::import;
using namespace chronodex::tables;

namespace {

// A line of 14 quoted fields from the given texts.
QByteArray lineOf(const QList<QByteArray>& fields) {
    // The list may have any length, which the cutting tests use to build lines of 13 and 15
    // fields. An empty first text still adds its two quotes, so the comma is left out before the
    // first field alone.
    QByteArray line;
    for (const QByteArray& f : fields)
        line += (line.isEmpty() ? "\"" : ",\"") + f + '"';
    return line;
}

// The views of a list of field texts, as cutting gives them.
DataFileLine::Fields views(const QList<QByteArray>& texts) {
    // The list must hold at least kFieldCount texts, as the loop does not check its size. Keep it
    // alive while the views are in use: callers pass a named list, or a temporary that lasts to
    // the end of the full expression.
    DataFileLine::Fields f;
    for (int i = 0; i < DataFileLine::kFieldCount; ++i)
        f[i] = texts[i];
    return f;
}

// A good line to start from: branch 12, 5 March 2003 (030305 is yymmdd), 09:07, card 1234. Index 7
// here is field 8 in the messages, which count from 1.
QList<QByteArray> card1234() {
    return {"@", "001", "12", "030305", "0907", "0", "0", "1234", "0", "", "0", "", "", ""};
}

// The enumerators serve as indexes into the catalogue's field list. If the two orders drifted
// apart, TextLimitTest would read the size of the wrong field.
TEST(ImportFields, PositionsFollowTheCatalogue) {
    const chronodex::db::TableDef* def = chronodex::db::Catalogue::find(u"Import.DB");
    ASSERT_TRUE(def);
    ASSERT_EQ(def->fields.size(), ImportFieldCount);
    EXPECT_EQ(def->fields[Num_succ].name, "Num_succ");
    EXPECT_EQ(def->fields[Punch_time].name, "Punch_time");
    EXPECT_EQ(def->fields[Code_val].name, "Code_val");
    EXPECT_EQ(def->fields[Super_code].name, "Super_code");
    EXPECT_EQ(def->fields[Field14].name, "Field14");
}

// The same packet takes two ways to a row, directly and through its text line, and both rows must
// be equal.
TEST(DataFileLine, ReadsTheLineThePollingSessionWrites) {
    const PunchRecord record = PunchRecord::fromPacket("A55 1234 7 42 99123117301", 3);
    ImportRow polled;
    ASSERT_EQ(record.toImportRow(polled), RecordRefusal::None);
    // Drops the CR LF, because cut refuses anything after the last closing quote.
    const QByteArray line = record.dataFileLine().chopped(2);
    DataFileLine::Fields fields;
    ASSERT_TRUE(DataFileLine::cut(line, &fields));
    ImportRow imported;
    QString error;
    ASSERT_EQ(DataFileLine::convert(fields, &imported, &error), DataFileLine::Outcome::Row)
        << error.toStdString();
    EXPECT_EQ(imported, polled);
    EXPECT_EQ(imported.Date_trav, QDate(2099, 12, 31));  // every year is 2000 + yy
}

struct ConvertCase {
    const char* name;
    int field;  // 1-based field changed, 0 for none
    QByteArray text;
    DataFileLine::Outcome outcome;
    // An empty text is contained in every string, so the cases that leave it empty check the
    // outcome alone.
    const char* errorPart;
};

class ConvertTest : public testing::TestWithParam<ConvertCase> {};

TEST_P(ConvertTest, ConvertsOrRefusesTheField) {
    QList<QByteArray> fields = card1234();
    if (GetParam().field > 0)
        fields[GetParam().field - 1] = GetParam().text;
    ImportRow row;
    QString error;
    EXPECT_EQ(DataFileLine::convert(views(fields), &row, &error), GetParam().outcome);
    EXPECT_TRUE(error.contains(QString::fromUtf8(GetParam().errorPart))) << error.toStdString();
}

// Each value sits just past a limit: month 13 in 031305, 31 April in 030431, minute 60 in 0960,
// and 4294967296, which is 2 to the power 32. Fields 7, 9 and 11 may be empty, while an empty
// branch or card is a BadKey. A field 11 that is not a number is a BadKey as well.
INSTANTIATE_TEST_SUITE_P(
    Fields, ConvertTest,
    testing::Values(
        ConvertCase{"Plain", 0, "", DataFileLine::Outcome::Row, ""},
        ConvertCase{"EmptySupervisorCard", 7, "", DataFileLine::Outcome::Row, ""},
        ConvertCase{"EmptySupervisorCode", 9, "", DataFileLine::Outcome::Row, ""},
        ConvertCase{"EmptyCodeValue", 11, "", DataFileLine::Outcome::Row, ""},
        ConvertCase{"BranchNotANumber", 3, "1x", DataFileLine::Outcome::BadKey,
                    "champ 3 (Num_succ) : « 1x » n'est pas un nombre entier valide"},
        ConvertCase{"EmptyBranch", 3, "", DataFileLine::Outcome::BadKey, "champ 3"},
        ConvertCase{"MonthThirteen", 4, "031305", DataFileLine::Outcome::BadKey,
                    "champ 4 (Date_trav) : « 031305 » n'est pas une date aammjj valide"},
        ConvertCase{"ThirtyFirstOfApril", 4, "030431", DataFileLine::Outcome::BadKey, "« 030431 »"},
        ConvertCase{"ShortDate", 4, "03035", DataFileLine::Outcome::BadKey, "champ 4"},
        ConvertCase{"HourTwentyFour", 5, "2400", DataFileLine::Outcome::BadKey,
                    "champ 5 (Punch_time) : « 2400 » n'est pas une heure hhmm valide"},
        ConvertCase{"MinuteSixty", 5, "0960", DataFileLine::Outcome::BadKey, "champ 5"},
        ConvertCase{"EmptyCard", 8, "", DataFileLine::Outcome::BadKey, "champ 8 (Card_id)"},
        ConvertCase{"CardBeyondThirtyTwoBits", 8, "4294967296", DataFileLine::Outcome::BadKey, "champ 8"},
        ConvertCase{"CodeValueNotANumber", 11, "7a", DataFileLine::Outcome::BadKey, "champ 11"},
        ConvertCase{"EmptySecurity", 2, "", DataFileLine::Outcome::BadNonKey, ""},
        ConvertCase{"DaylightNotANumber", 6, "x", DataFileLine::Outcome::BadNonKey, ""},
        ConvertCase{"KindTooLong", 1, "@@", DataFileLine::Outcome::BadNonKey, ""},
        ConvertCase{"Field10TooLong", 10, "1234567", DataFileLine::Outcome::BadNonKey, ""},
        ConvertCase{"Field14TooLong", 14, "EE", DataFileLine::Outcome::BadNonKey, ""}),
    [](const testing::TestParamInfo<ConvertCase>& info) { return std::string(info.param.name); });

// The import stores a converted line without fitting its values again: every text that the
// conversion lets through must fit its field, and the longest text that fits must get through.
struct TextLimitCase {
    // fileField counts positions in the text line and field indexes the catalogue, so each case
    // has to give both.
    const char* name;
    int fileField;  // 1-based
    ImportField field;
};

class TextLimitTest : public testing::TestWithParam<TextLimitCase> {};

TEST_P(TextLimitTest, LongestTextOfTheFieldIsKeptAndOneMoreIsRefused) {
    const chronodex::db::TableDef* def = chronodex::db::Catalogue::find(u"Import.DB");
    ASSERT_TRUE(def);
    const int size = def->fields[GetParam().field].size;
    // With a size of 0 the first half would try an empty text and prove nothing about the limit.
    // With a size of 1, "X" must pass and "XX" must be refused.
    ASSERT_GT(size, 0);
    QList<QByteArray> fields = card1234();
    fields[GetParam().fileField - 1] = QByteArray(size, 'X');
    ImportRow row;
    QString error;
    EXPECT_EQ(DataFileLine::convert(views(fields), &row, &error), DataFileLine::Outcome::Row);
    fields[GetParam().fileField - 1] = QByteArray(size + 1, 'X');
    EXPECT_EQ(DataFileLine::convert(views(fields), &row, &error), DataFileLine::Outcome::BadNonKey);
}

INSTANTIATE_TEST_SUITE_P(TextFields, TextLimitTest,
                         testing::Values(TextLimitCase{"Kind", 1, Id}, TextLimitCase{"Field10", 10, Field10},
                                         TextLimitCase{"Field12", 12, Field12},
                                         TextLimitCase{"Field13", 13, Field13},
                                         TextLimitCase{"Field14", 14, Field14}),
                         [](const testing::TestParamInfo<TextLimitCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(DataFileLine, EmptyFieldsCountAsZeroAndField14IsKept) {
    QList<QByteArray> fields = card1234();
    // Indexes 6, 8 and 10 are fields 7, 9 and 11 of the line.
    fields[6] = fields[8] = fields[10] = "";
    fields[13] = "X";
    ImportRow row;
    QString error;
    ASSERT_EQ(DataFileLine::convert(views(fields), &row, &error), DataFileLine::Outcome::Row);
    EXPECT_EQ(row.Super_id, 0);
    EXPECT_EQ(row.Super_code, 0);
    EXPECT_EQ(row.Code_val, 0);
    EXPECT_EQ(row.Field14, "X");
    EXPECT_EQ(row.Security, 1);
    EXPECT_EQ(row.Punch_time, QTime(9, 7));
}

struct CutCase {
    const char* name;
    QByteArray line;
    bool cut;
};

class CutTest : public testing::TestWithParam<CutCase> {};

TEST_P(CutTest, FindsFourteenQuotedFields) {
    DataFileLine::Fields fields;
    EXPECT_EQ(DataFileLine::cut(GetParam().line, &fields), GetParam().cut);
    if (GetParam().cut) {
        // The eighth text shows that the fields are not shifted, and the empty last one that its
        // quotes are not part of the value.
        EXPECT_EQ(fields[7], "1234");
        EXPECT_EQ(fields[13], "");
    }
}

// A comma splits or spoils a field even between quotes, and a single space after the last quote is
// enough to refuse the line.
INSTANTIATE_TEST_SUITE_P(
    Lines, CutTest,
    testing::Values(CutCase{"Whole", lineOf(card1234()), true},
                    CutCase{"ThirteenFields", lineOf(card1234().mid(0, 13)), false},
                    CutCase{"FifteenFields", lineOf(card1234() << ""), false},
                    CutCase{"UnquotedField", lineOf(card1234()).replace("\"12\"", "12"), false},
                    CutCase{"CommaInAField", lineOf(card1234()).replace("\"1234\"", "\"12,34\""), false},
                    CutCase{"TextAfterTheLastField", lineOf(card1234()) + " ", false},
                    CutCase{"Empty", QByteArray(), false},
                    CutCase{"Text", QByteArray("not a punch data line"), false}),
    [](const testing::TestParamInfo<CutCase>& info) { return std::string(info.param.name); });

// The date turns from yymmdd into day, month, year: 030305 gives 05.03.03. The seconds are written
// as 00, and an empty code value comes out as 0, just like a written "0".
TEST(DataFileLine, RejectLineUsesTheDateSeparatorInForce) {
    QList<QByteArray> fields = card1234();
    fields[10] = "";
    EXPECT_EQ(DataFileLine::rejectLine(views(fields), QLatin1Char('.')),
              QByteArray("12  1234  05.03.03  09:07:00  0"));
    EXPECT_EQ(DataFileLine::rejectLine(views(card1234()), QLatin1Char('/')),
              QByteArray("12  1234  05/03/03  09:07:00  0"));
}

// No separator is passed here: the preview uses slashes whatever the reject lines use.
TEST(DataFileLine, PreviewShowsDayMonthYearAndTime) {
    EXPECT_EQ(DataFileLine::previewText(views(card1234())), "05/03/03 @ 09:07");
}

}  // namespace
