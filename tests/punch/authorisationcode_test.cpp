/*
 * Checks, without a database, the rules that turn an authorisation's code and value into changes
 * of a punch day. timeOfCode() reads the value as a time, and apply() writes the result into a
 * plain list of field values, reached through the positions in PunchCol. The last test compares
 * such positions with the catalogue, because a list indexed by number goes wrong silently when the
 * two disagree.
 */
#include <gtest/gtest.h>

#include "db/catalogue.h"
#include "punch/authorisationcode.h"
#include "punch/punchdaymapping.h"

using namespace chronodex;
using punch::AuthorisationCode;
namespace PunchCol = punch::PunchCol;

namespace {

struct TimeCase {
    qint64 codeVal;
    int minutes;  // -1: no time
};

class CodeTimeTest : public testing::TestWithParam<TimeCase> {};

TEST_P(CodeTimeTest, ReadsFourDigitsAsHoursAndMinutes) {
    const std::optional<double> t = AuthorisationCode::timeOfCode(GetParam().codeVal);
    if (GetParam().minutes < 0) {
        EXPECT_FALSE(t.has_value());
    } else {
        ASSERT_TRUE(t.has_value());
        // Times are fractions of a day, so 1440 turns them into minutes. Rounding is needed
        // because a fraction such as 465/1440 has no exact binary form.
        EXPECT_EQ(std::llround(*t * 1440), GetParam().minutes);
    }
}

// The last two digits are the minutes: 1959 is 19 * 60 + 59 = 1199, and 5 is five past midnight.
// Zero is midnight and not a missing time. Refused are minutes from 60 (1260), hours from 24
// (2400), more than four digits and negative values.
INSTANTIATE_TEST_SUITE_P(Values, CodeTimeTest,
                         testing::Values(TimeCase{745, 7 * 60 + 45}, TimeCase{5, 5}, TimeCase{0, 0},
                                         TimeCase{800, 480}, TimeCase{1630, 990}, TimeCase{2359, 1439},
                                         TimeCase{1959, 1199}, TimeCase{2400, -1}, TimeCase{1260, -1},
                                         TimeCase{2460, -1}, TimeCase{3000, -1}, TimeCase{10000, -1},
                                         TimeCase{-5, -1}));

struct ApplyCase {
    const char* name;
    int code;
    qint64 codeVal;
    bool applied;
    // Field positions with their new values. An empty list means the day must stay as it was,
    // whether or not the code counts as applied.
    std::vector<std::pair<int, db::Value>> changed;
};

class ApplyTest : public testing::TestWithParam<ApplyCase> {};

TEST_P(ApplyTest, ChangesOnlyTheFieldsOfTheCode) {
    QList<db::Value> day(PunchCol::Count);
    // Starts as "Q" so that a change to "N" shows, and so that codes for other fields are seen to
    // leave it alone.
    day[PunchCol::Deb_arrond] = QStringLiteral("Q");
    day[PunchCol::Fin_arrond] = QStringLiteral("Q");
    // Relies on the positions from Deb_jour to Fin_jour being consecutive; fields outside this
    // range keep their default value unless set above.
    for (int f = PunchCol::Deb_jour; f <= PunchCol::Fin_jour; ++f)
        day[f] = 0.0;
    QList<db::Value> expected = day;
    for (const auto& [f, v] : GetParam().changed)
        expected[f] = v;
    // The day is changed in place, so the comparison copy has to be made before this call.
    EXPECT_EQ(AuthorisationCode::apply(GetParam().code, GetParam().codeVal, day), GetParam().applied);
    // Goes through all the fields and not just the listed ones, so a write to a wrong position
    // fails too.
    for (int f = 0; f < PunchCol::Count; ++f)
        EXPECT_EQ(day[f], expected[f]) << "field " << f;
}

// Codes 1 to 12 shown here take a time, code 15 takes its value as plain minutes, and the lunch
// codes set flags with a value of 0. Code 30 sets two flags where 31 sets only the first. An
// unlisted code such as 99 is applied without changing a field, whereas a value that gives no time
// returns false.
INSTANTIATE_TEST_SUITE_P(
    Codes, ApplyTest,
    testing::Values(
        ApplyCase{"StartAndNoRounding",
                  1,
                  800,
                  true,
                  {{PunchCol::Deb_jour, 480 / 1440.0}, {PunchCol::Deb_arrond, QStringLiteral("N")}}},
        ApplyCase{"Out1", 2, 1200, true, {{PunchCol::Out1, 720 / 1440.0}}},
        ApplyCase{"In1", 3, 1230, true, {{PunchCol::In1, 750 / 1440.0}}},
        ApplyCase{"Out3", 6, 1500, true, {{PunchCol::Out3, 900 / 1440.0}}},
        ApplyCase{"In5", 11, 2000, true, {{PunchCol::In5, 1200 / 1440.0}}},
        ApplyCase{"EndAndNoRounding",
                  12,
                  1630,
                  true,
                  {{PunchCol::Fin_jour, 990 / 1440.0}, {PunchCol::Fin_arrond, QStringLiteral("N")}}},
        ApplyCase{"ExtraMinutes", 15, 30, true, {{PunchCol::Min_extra, 30}}},
        ApplyCase{
            "PaidThirtyMinuteLunch", 30, 0, true, {{PunchCol::CDin_30, true}, {PunchCol::CDin_paye, true}}},
        ApplyCase{"ThirtyMinuteLunch", 31, 0, true, {{PunchCol::CDin_30, true}}},
        ApplyCase{"PaidLunch", 60, 0, true, {{PunchCol::CDin_paye2, true}}},
        ApplyCase{"OtherCodeOnlyRecalculates", 99, 1234, true, {}},
        ApplyCase{"InvalidTimeChangesNothing", 2, 2460, false, {}},
        ApplyCase{"FiveDigitsGiveNoTime", 12, 16300, false, {}}),
    [](const testing::TestParamInfo<ApplyCase>& info) { return std::string(info.param.name); });

// The counts catch a field added to or removed from the catalogue; the named positions catch
// fields that have moved while the count stayed the same.
TEST(PunchDayMapping, PositionsFollowTheCatalogue) {
    const struct {
        const char* table;
        int count;
        std::vector<std::pair<int, const char*>> fields;
    } tables[] = {
        {"punch.DB",
         PunchCol::Count,
         {{PunchCol::Num_succ, "Num_succ"},
          {PunchCol::Modele, "Modele"},
          {PunchCol::Min_extra, "Min_extra"},
          {PunchCol::Hrs_adj, "Hrs_adj"},
          {PunchCol::Pcn_manque, "Pcn_manque"},
          {PunchCol::Deb_jour, "Deb_jour"},
          {PunchCol::In5, "In5"},
          {PunchCol::Fin_jour, "Fin_jour"},
          {PunchCol::Hrs_prime, "Hrs_prime"}}},
        {"Retard.DB",
         punch::RetardCol::Count,
         {{punch::RetardCol::Date_ret, "Date_ret"},
          {punch::RetardCol::Pcn_manque, "Pcn_manque"},
          {punch::RetardCol::Nom, "Nom"}}},
        {"Hrsdept.DB",
         punch::HrsdeptCol::Count,
         {{punch::HrsdeptCol::Num_dept, "Num_dept"}, {punch::HrsdeptCol::Num_hrs, "Num_hrs"}}},
    };
    for (const auto& t : tables) {
        const db::TableDef* def = db::Catalogue::find(QString::fromLatin1(t.table));
        ASSERT_TRUE(def) << t.table;
        EXPECT_EQ(def->fields.size(), t.count) << t.table;
        // value() gives an empty field definition for a position past the end, so a wrong position
        // fails on its name and does not read outside the list.
        for (const auto& [position, name] : t.fields)
            EXPECT_EQ(def->fields.value(position).name, QString::fromLatin1(name)) << t.table;
    }
}

}  // namespace
