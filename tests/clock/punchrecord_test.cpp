/*
 * Checks how a clock packet is cut into a punch record and what the record then yields.
 * fromPacket() does the cutting; dataFileLine() turns the result into a quoted line for the data
 * file, and toImportRow() into typed values or a RecordRefusal. The character check and the date
 * conversion are also called directly, so their limits show without a packet. The larger rule sets
 * are tables run through one test body, so a new rule needs only a new row.
 */
#include <gtest/gtest.h>

#include "clock/punchrecord.h"

using namespace chronodex::clock;

namespace {

// The line is pinned byte for byte. The packet's last eleven characters are date, time and flag,
// so 03030509070 gives 030305, 0907 and 0; the 12 passed beside the packet fills the third field.
TEST(PunchRecordLine, CardPunchGivesThePinnedLine) {
    const PunchRecord record = PunchRecord::fromPacket("@1234 03030509070", 12);
    EXPECT_EQ(record.dataFileLine(),
              QByteArray("\"@\",\"001\",\"12\",\"030305\",\"0907\",\"0\",\"0\",\"1234\",\"0\","
                         "\"\",\"0\",\"\",\"\",\"\"\r\n"));
}

struct LayoutCase {
    const char* name;
    QByteArray packet;
    QByteArray superId, cardId, superCode, field10, codeVal, date, time, dst;
};

class RecordLayoutTest : public testing::TestWithParam<LayoutCase> {};

TEST_P(RecordLayoutTest, CutsTheFields) {
    const PunchRecord r = PunchRecord::fromPacket(GetParam().packet, 7);
    EXPECT_EQ(r.kind, GetParam().packet.left(1));
    EXPECT_EQ(r.superId, GetParam().superId);
    EXPECT_EQ(r.cardId, GetParam().cardId);
    EXPECT_EQ(r.superCode, GetParam().superCode);
    EXPECT_EQ(r.field10, GetParam().field10);
    EXPECT_EQ(r.codeVal, GetParam().codeVal);
    EXPECT_EQ(r.date, GetParam().date);
    EXPECT_EQ(r.time, GetParam().time);
    EXPECT_EQ(r.dst, GetParam().dst);
}

// A letter in a card number is read as 0: 12A4 becomes 1204. Single spaces part the tokens of a
// kind A packet, so two in a row leave the fourth token empty: "7  9" gives field10 "0" and
// codeVal "9", while "7 42" gives "42" and "0". Kind B keeps neither superId nor cardId, yet its
// date, time and flag are still cut.
INSTANTIATE_TEST_SUITE_P(
    Kinds, RecordLayoutTest,
    testing::Values(
        LayoutCase{"CardPunch", "@1234 03030509070", "0", "1234", "0", "", "0", "030305", "0907", "0"},
        LayoutCase{"CardWithLetters", "@12A4 03030509071", "0", "1204", "0", "", "0", "030305", "0907", "1"},
        LayoutCase{"SupervisorFourTokens", "A55 1234 7 42 03030517301", "55", "1234", "7", "42", "0",
                   "030305", "1730", "1"},
        LayoutCase{"SupervisorEmptyFourthToken", "A55 1234 7  9 03030517300", "55", "1234", "7", "0", "9",
                   "030305", "1730", "0"},
        LayoutCase{"OtherKindHasNoCard", "B99 03030509070", "", "", "0", "", "0", "030305", "0907", "0"}),
    [](const testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

TEST(PunchRecordLine, DamagedBytesCannotBreakTheFormat) {
    // The literal has 15 characters, so the size 16 takes in its terminating zero byte too.
    const PunchRecord record = PunchRecord::fromPacket(QByteArray("\"1 0303\",\r0907\n", 16), 3);
    const QByteArray line = record.dataFileLine();
    // Fourteen fields make 28 quotes and 13 commas; one more of either would be a packet byte that
    // shifts the columns.
    EXPECT_EQ(line.count('"'), 28);
    EXPECT_EQ(line.count(','), 13);
    EXPECT_EQ(line.indexOf('\n'), line.size() - 1);
}

struct CheckCase {
    QByteArray date;
    QByteArray time;
    bool valid;
};

class DateTimeCharactersTest : public testing::TestWithParam<CheckCase> {};

TEST_P(DateTimeCharactersTest, FollowsTheCharacterRules) {
    EXPECT_EQ(dateTimeCharactersValid(GetParam().date, GetParam().time), GetParam().valid);
}

// The month may not pass 12, the day 31, the hour 23 or the minutes 59, and a piece one character
// short fails. Whether the month has such a day is not judged here: 030431 is refused only later,
// by toImportRow().
INSTANTIATE_TEST_SUITE_P(
    Rules, DateTimeCharactersTest,
    testing::Values(CheckCase{"030305", "0907", true}, CheckCase{"991231", "2359", true},
                    CheckCase{"0a0305", "0907", false}, CheckCase{"032305", "0907", false},
                    CheckCase{"031305", "0907", false}, CheckCase{"031205", "0907", true},
                    CheckCase{"030340", "0907", false}, CheckCase{"030332", "0907", false},
                    CheckCase{"030331", "0907", true}, CheckCase{"030305", "2400", false},
                    CheckCase{"030305", "1960", false}, CheckCase{"030305", "3000", false},
                    CheckCase{"03030", "0907", false}, CheckCase{"030305", "090", false}));

struct ImportCase {
    const char* name;
    QByteArray packet;
    RecordRefusal refusal;
};

class ImportRowTest : public testing::TestWithParam<ImportCase> {};

TEST_P(ImportRowTest, RefusesWhatCannotBeStored) {
    ImportRow row;
    EXPECT_EQ(PunchRecord::fromPacket(GetParam().packet, 12).toImportRow(row), GetParam().refusal);
}

// The refusal tells which step failed. Month 13 breaks the character rules, while month 00, day
// 00, 31 April and 30 February pass them and fail as dates. "@1" has no room for a date and time,
// so it counts as bad characters.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImportRowTest,
    testing::Values(ImportCase{"Good", "@1234 03030509070", RecordRefusal::None},
                    ImportCase{"BadCharacters", "@1234 03130509070", RecordRefusal::BadDateTimeCharacters},
                    ImportCase{"MonthZero", "@1234 03000509070", RecordRefusal::NoCalendarDate},
                    ImportCase{"DayZero", "@1234 03030009070", RecordRefusal::NoCalendarDate},
                    ImportCase{"ThirtyFirstApril", "@1234 03043109070", RecordRefusal::NoCalendarDate},
                    ImportCase{"ThirtiethFebruary", "@1234 04023009070", RecordRefusal::NoCalendarDate},
                    ImportCase{"OtherKind", "B1234 03030509070", RecordRefusal::UnknownKind},
                    ImportCase{"FlagNoDigit", "@1234 0303050907X", RecordRefusal::BadNumber},
                    ImportCase{"CardBeyond32Bits", "@99999999999 03030509070", RecordRefusal::BadNumber},
                    ImportCase{"TooShort", "@1", RecordRefusal::BadDateTimeCharacters}),
    [](const testing::TestParamInfo<ImportCase>& info) { return std::string(info.param.name); });

TEST(ImportRowFields, CardPunchAndSupervisorTransaction) {
    ImportRow row;
    ASSERT_EQ(PunchRecord::fromPacket("@1234 99030509071", 12).toImportRow(row), RecordRefusal::None);
    // Fields not set here keep ImportRow's defaults, so the comparison also catches a card punch
    // that fills a supervisor field.
    ImportRow expected;
    expected.Num_succ = 12;
    expected.Card_id = 1234;
    expected.Date_trav = QDate(2099, 3, 5);
    expected.Punch_time = QTime(9, 7);
    expected.Id = "@";
    expected.DST = 1;
    EXPECT_EQ(row, expected);

    // The row still holds the card punch, so this call must overwrite the old values.
    ASSERT_EQ(PunchRecord::fromPacket("A55 1234 7 42 03030517301", 12).toImportRow(row), RecordRefusal::None);
    EXPECT_EQ(row.Id, "A");
    EXPECT_EQ(row.Super_id, 55);
    EXPECT_EQ(row.Card_id, 1234);
    EXPECT_EQ(row.Super_code, 7);
    EXPECT_EQ(row.Field10, "42");
    EXPECT_EQ(row.Code_val, 0);
    EXPECT_EQ(row.Security, 1);
}

struct ImportDateCase {
    const char* name;
    PollProgramKind program;
    QString dateFormat;
    QByteArray yymmdd;
    QDate expected;  // invalid: refused as no calendar date
};

class ImportDateTest : public testing::TestWithParam<ImportDateCase> {};

TEST_P(ImportDateTest, DateTravOfTheRecordDate) {
    const ImportDateCase& c = GetParam();
    EXPECT_EQ(importDate(c.yymmdd, c.program, chronodex::db::DateFormat::fromSetting(c.dateFormat)),
              c.expected);
}

// The input is yymmdd whatever the format says: 030305 under m/j/a stays 5 March and does not
// become 3 May. The programs differ in the century: 99 is 2099 for the main program but 1999 for
// the poll program, while 03 is 2003 for both.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImportDateTest,
    testing::Values(
        ImportDateCase{"MainEveryYearIn2000s", PollProgramKind::MainProgram, "j-m-a", "990305",
                       QDate(2099, 3, 5)},
        ImportDateCase{"MainIgnoresTheFormat", PollProgramKind::MainProgram, "m/j/a", "030305",
                       QDate(2003, 3, 5)},
        ImportDateCase{"PollDayFirst", PollProgramKind::PollProgram, "j-m-a", "030305", QDate(2003, 3, 5)},
        ImportDateCase{"PollMonthFirstKeepsDayAndMonth", PollProgramKind::PollProgram, "m/j/a", "030305",
                       QDate(2003, 3, 5)},
        ImportDateCase{"PollYearFirst", PollProgramKind::PollProgram, "a.m.j", "031231", QDate(2003, 12, 31)},
        ImportDateCase{"PollTwoDigitYearRule", PollProgramKind::PollProgram, "j-m-a", "990305",
                       QDate(1999, 3, 5)},
        ImportDateCase{"PollNoCalendarDate", PollProgramKind::PollProgram, "m/j/a", "030431", QDate()},
        ImportDateCase{"PollMonthZero", PollProgramKind::PollProgram, "j-m-a", "030005", QDate()}),
    [](const testing::TestParamInfo<ImportDateCase>& info) { return std::string(info.param.name); });

TEST(ImportRowFields, PollProgramRefusesADateThatNamesNoDay) {
    ImportRow row;
    // The one-argument call dates 99 as 2099, like the main program; the poll program's path has
    // to be asked for.
    EXPECT_EQ(
        PunchRecord::fromPacket("@1234 03023009070", 12)
            .toImportRow(row, PollProgramKind::PollProgram, chronodex::db::DateFormat::fromSetting("m/j/a")),
        RecordRefusal::NoCalendarDate);
}

}  // namespace
