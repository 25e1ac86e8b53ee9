/*
 * Checks how the engine rounds a day's end punch and how it decides that the day runs past
 * midnight. Each row of clock texts and minutes becomes a PunchDayRecord and a ModelRecord,
 * setContext hands both to the engine, CalculateFinJour is run on its own, and the outcome is read
 * back from working(). The rounding rows are split by Min_ap, zero in one list and 10 in the
 * other, because the same punch can end up elsewhere once an allowance exists: 16:07 stays 16:07
 * without one and becomes 16:10 with it.
 */
#include <gtest/gtest.h>

#include "calc/punchdayengine.h"
#include "calctesthelpers.h"

using namespace chronodex::calc;

namespace {

// The worked example's model unless a row says otherwise.
struct EndCase {
    // The first four members are filled by position in the short rows, so a new member belongs
    // after them, with a default. Rows with designators must name members in this declaration
    // order.
    const char* name;
    const char* mode;
    const char* fin;
    // Clock text of the rounded end; an end moved up to the end of the day reads "00:00".
    const char* expected;
    // Minutes before the next mark from which the end moves up to it: 16:12 plus 3 reaches 16:15.
    int threshFin = 3;
    // Minutes past a mark below which the end drops back to it; the bound is exclusive, so 16:04
    // gives 16:00 but 16:05 stays.
    int threshFin2 = 5;
    // A positive value places an end between the tolerances at mark plus this value, while zero or
    // a negative one keeps the punch.
    int auFin2 = 0;
    int minAp = 0;
    // Keeps 16:07 as punched where the allowance of 10 would otherwise lift it to 16:10.
    bool retAp = false;
    bool profil = false;
    const char* finEmp = "00:00";
};

class EndRounding : public testing::TestWithParam<EndCase> {};

// The model is passed by address, so it is a local that outlives the engine's use of it.
TEST_P(EndRounding, RoundedEnd) {
    const EndCase& c = GetParam();
    PunchDayRecord day;
    day.Deb_jour = at("08:00");
    day.Fin_arrond = QString::fromLatin1(c.mode);
    day.Fin_jour = at(c.fin);
    day.Min_ap = c.minAp;
    day.CProfil_fin = c.profil;
    ModelRecord model;
    model.Thresh_fin = c.threshFin;
    model.Thresh_fin2 = c.threshFin2;
    model.Au_fin2 = c.auFin2;
    model.CRet_ap = c.retAp;
    model.Fin_emp = at(c.finEmp);

    PunchDayEngine engine;
    engine.setContext(day, &model, nullptr);
    engine.CalculateFinJour();
    EXPECT_EQ(shown(engine.working().roundedEnd), c.expected);
}

// With no allowance, the mark depends on the letter: quarters for Q, half hours for D, whole hours
// for H. In the Au_fin2 rows 16:38 is 8 minutes past 16:30, between both tolerances, and becomes
// 16:30 + 3 = 16:33, whereas 16:23 lies in the odd quarter from 16:15 and stays put.
INSTANTIATE_TEST_SUITE_P(
    WithoutAllowance, EndRounding,
    testing::ValuesIn(std::vector<EndCase>{
        // The worked example.
        {"example_1602", "Q", "16:02", "16:00"},
        {"example_1613", "Q", "16:13", "16:15"},
        {"example_1608", "Q", "16:08", "16:08"},
        {"example_2358_midnight", "Q", "23:58", "00:00"},
        // Rule boundaries in mode "Q".
        {"r1_last_below_thresh_fin2", "Q", "16:04", "16:00"},
        {"r1_not_at_thresh_fin2", "Q", "16:05", "16:05"},
        {"r2_at_thresh_fin", "Q", "16:12", "16:15"},
        {"r1_second_quarter", "Q", "16:17", "16:15"},
        {"r3_odd_quarter_keeps_end", "Q", "16:23", "16:23"},
        {.name = "r5_even_quarter_mark_plus_au_fin2",
         .mode = "Q",
         .fin = "16:38",
         .expected = "16:33",
         .auFin2 = 3},
        {.name = "r3_odd_quarter_ignores_au_fin2",
         .mode = "Q",
         .fin = "16:23",
         .expected = "16:23",
         .auFin2 = 3},
        {.name = "r4_negative_au_fin2", .mode = "Q", .fin = "16:08", .expected = "16:08", .auFin2 = -2},
        {"r2_at_2345_is_midnight", "Q", "23:57", "00:00"},
        {"r2_mid_evening", "Q", "22:58", "23:00"},
        // Modes "H" and "D" and letters the rules do not know (steps of one hour).
        {.name = "h_2303", .mode = "H", .fin = "23:03", .expected = "23:00", .threshFin = 10},
        {.name = "h_r2", .mode = "H", .fin = "16:50", .expected = "17:00", .threshFin = 10},
        {.name = "h_r2_midnight", .mode = "H", .fin = "23:50", .expected = "00:00", .threshFin = 10},
        {.name = "h_r4_keeps_end", .mode = "H", .fin = "16:30", .expected = "16:30", .threshFin = 10},
        {.name = "h_r5", .mode = "H", .fin = "16:30", .expected = "16:07", .threshFin = 10, .auFin2 = 7},
        {"d_r2", "D", "16:28", "16:30"},
        {"d_r2_next_hour", "D", "16:58", "17:00"},
        {"d_r3_odd_half", "D", "16:40", "16:40"},
        {"other_letter_steps_by_hour", "X", "16:03", "16:00"},
        {"lowercase_letter", "q", "16:13", "16:15"},
        {"n_keeps_punch", "N", "16:13", "16:13"},
        {.name = "n_ignores_profile",
         .mode = "N",
         .fin = "16:40",
         .expected = "16:40",
         .profil = true,
         .finEmp = "16:00"},
        // Profile: an end at or after Fin_emp is treated as Fin_emp.
        {.name = "profile_after_schedule",
         .mode = "Q",
         .fin = "16:40",
         .expected = "16:00",
         .profil = true,
         .finEmp = "16:00"},
        {.name = "profile_at_schedule",
         .mode = "Q",
         .fin = "16:00",
         .expected = "16:00",
         .profil = true,
         .finEmp = "16:00"},
        {.name = "profile_before_schedule",
         .mode = "Q",
         .fin = "15:50",
         .expected = "15:50",
         .profil = true,
         .finEmp = "16:00"},
    }),
    caseName<EndCase>);

// With an allowance of 10 the end is drawn to mark plus 10 from either side: 16:07 rises to 16:10
// and 16:11 falls to it. Nearness to the next mark wins over that, so 16:13 goes to 16:15. In mode
// D the mark before 16:45 is 16:30, which gives 16:40.
INSTANTIATE_TEST_SUITE_P(
    WithAllowance, EndRounding,
    testing::ValuesIn(std::vector<EndCase>{
        {.name = "r1_past_allowance_near_mark",
         .mode = "Q",
         .fin = "16:13",
         .expected = "16:15",
         .minAp = 10},
        {.name = "r2_past_allowance", .mode = "Q", .fin = "16:11", .expected = "16:10", .minAp = 10},
        {.name = "r4_within_allowance", .mode = "Q", .fin = "16:07", .expected = "16:10", .minAp = 10},
        {.name = "r4_at_allowance", .mode = "Q", .fin = "16:10", .expected = "16:10", .minAp = 10},
        {.name = "r3_within_allowance_pay_to_punch",
         .mode = "Q",
         .fin = "16:07",
         .expected = "16:07",
         .minAp = 10,
         .retAp = true},
        {.name = "r1_midnight",
         .mode = "H",
         .fin = "23:55",
         .expected = "00:00",
         .threshFin = 10,
         .minAp = 10},
        {.name = "d_r2", .mode = "D", .fin = "16:45", .expected = "16:40", .minAp = 10},
        // An unknown letter keeps the end as punched rather than moving it to midnight.
        {.name = "other_letter_keeps_end", .mode = "X", .fin = "16:07", .expected = "16:07", .minAp = 10},
        {.name = "empty_letter_keeps_end", .mode = "", .fin = "16:07", .expected = "16:07", .minAp = 10},
    }),
    caseName<EndCase>);

struct MidnightCase {
    const char* name;
    const char* deb;
    const char* fin;
    bool crosses;
};

class CrossesMidnight : public testing::TestWithParam<MidnightCase> {};

// The flag comes from the same CalculateFinJour call that rounds the end, so the start punch has
// to be in the record before it runs.
TEST_P(CrossesMidnight, StartLaterThanRoundedEnd) {
    const MidnightCase& c = GetParam();
    PunchDayRecord day;
    day.Deb_jour = at(c.deb);
    day.Fin_jour = at(c.fin);
    day.Fin_arrond = "Q";
    ModelRecord model;
    // Needed by the 23:58 row, which moves up to midnight only when it lies within this distance
    // of the mark.
    model.Thresh_fin = 3;
    PunchDayEngine engine;
    engine.setContext(day, &model, nullptr);
    engine.CalculateFinJour();
    EXPECT_EQ(engine.working().crossesMidnight, c.crosses);
}

// The 23:58 row crosses although its punch is later than the start, because the comparison uses
// the rounded end, 00:00. An end punched as 00:00 counts as no punch and must not set the flag,
// even though it is numerically below 08:00.
INSTANTIATE_TEST_SUITE_P(Days, CrossesMidnight,
                         testing::ValuesIn(std::vector<MidnightCase>{
                             {"day_shift", "08:00", "16:00", false},
                             {"night_shift", "22:00", "06:00", true},
                             {"end_rounded_up_to_midnight", "16:00", "23:58", true},
                             {"no_end_punch", "08:00", "00:00", false},
                         }),
                         caseName<MidnightCase>);

}  // namespace
