/*
 * Checks how much of an absence between a departure and a return goes unpaid. The engine expresses
 * this by moving the return: an adjusted return equal to the departure pays the absence in full,
 * and one later than the punch costs more than the time taken. A row sets the model's break and
 * lunch limits, the day's lunch flags and the engine variant, then CalculateInOut is called
 * directly. CalculatePauseDiner is run afterwards on the same context to confirm that the full
 * step stores the same return.
 */
#include <gtest/gtest.h>

#include "calc/punchdayengine.h"
#include "calctesthelpers.h"

using namespace chronodex::calc;

namespace {

// A model with 15-minute breaks, M3 30, M6 45, lunches of 30 and 60 minutes and a lunch
// tolerance of 5; each row changes what it tests. The absence starts at 12:00.
struct AbsenceCase {
    const char* name;
    int length;  // minutes from the departure to the return
    // May exceed length: an absence of 46 minutes is charged as an hour lunch and costs 60.
    int unpaid;  // expected minutes from the departure to the adjusted return
    int minPause = 15;
    // Extends the length that is paid, but is not deducted once exceeded: with 5, an absence of 20
    // costs nothing and one of 25 costs 25 - 15 = 10.
    int threshBrk = 0;
    // A flat charge that replaces the overrun, so 20 minutes cost 10 instead of 5.
    int auBrk = 0;
    // Deducts the tolerance as well, 25 - 15 - 5 = 5, and takes precedence over auBrk.
    bool psBrk = false;
    // Widens both lunches: up to 35 minutes still count as the short one and up to 65 as the hour.
    int threshDnr = 5;
    int auDnr = 0;
    // Takes the tolerance off a short lunch that overran, so 40 minutes cost 35.
    bool psDnr = false;
    // Shortest absence treated as a short lunch, inclusive, provided din30Flag is set.
    int m3 = 30;
    // Last length still handled as a break when there is no short lunch; the hour lunch begins
    // above it.
    int m6 = 45;
    int din30 = 30;
    int din60 = 60;
    // Without it, 30 to 45 minutes fall under the break rule: 45 costs 45 - 15 = 30.
    bool din30Flag = false;
    // Pays the short lunch, leaving just its overrun: 40 minutes cost 10. The hour lunch has its
    // own flag, dinPaye2.
    bool dinPaye = false;
    bool dinPaye2 = false;
    // Charges a lunch longer than the hour and its tolerance as punched, so 70 minutes cost 70 and
    // not 60.
    bool dinPcn = false;
    // Passed to the engine's constructor, because it decides whether the lunch lengths come from
    // the model.
    CalcVariant variant = CalcVariant::Conversion;
};

class Absences : public testing::TestWithParam<AbsenceCase> {};

// setContext has to come before CalculateInOut, which receives just the two times and takes limits
// and flags from the context.
TEST_P(Absences, AdjustedReturn) {
    const AbsenceCase& c = GetParam();
    ModelRecord model;
    model.Min_pause = c.minPause;
    model.Thresh_brk = c.threshBrk;
    model.Au_brk = c.auBrk;
    model.CPs_brk = c.psBrk;
    model.Thresh_dnr = c.threshDnr;
    model.Au_dnr = c.auDnr;
    model.CPs_dnr = c.psDnr;
    model.M3 = c.m3;
    model.M6 = c.m6;
    model.Din30 = c.din30;
    model.Din60 = c.din60;
    model.CDin_pcn = c.dinPcn;
    PunchDayRecord day;
    day.CDin_30 = c.din30Flag;
    day.CDin_paye = c.dinPaye;
    day.CDin_paye2 = c.dinPaye2;
    day.Out1 = at("12:00");
    // Punches are fractions of a day, hence 1440 minutes; the decimal divisor avoids an integer
    // division that would give 0.
    day.In1 = day.Out1 + c.length / 1440.0;

    PunchDayEngine engine(c.variant);
    engine.setContext(day, &model, nullptr);
    const double adjusted = engine.CalculateInOut(day.Out1, day.In1);
    EXPECT_EQ(totalMinutes(adjusted - day.Out1), c.unpaid);
    engine.CalculatePauseDiner();
    // Exact equality of doubles is intended, since both values must come from the same calculation
    // on the same inputs.
    EXPECT_EQ(engine.working().adjustedReturn[0], adjusted);
}

// These rows leave din30Flag unset, so the break rule reaches up to M6. The rows at 15 and 16
// minutes fix the paid length as inclusive, and those at 45 and 46 fix M6 the same way: 45 costs
// 30, one minute more costs the whole hour.
INSTANTIATE_TEST_SUITE_P(
    Breaks, Absences,
    testing::ValuesIn(std::vector<AbsenceCase>{
        {.name = "r1_no_pause_unpaid_as_punched", .length = 20, .unpaid = 20, .minPause = 0},
        {"r2_exactly_pause", 15, 0},
        {.name = "r2_pause_plus_tolerance", .length = 20, .unpaid = 0, .threshBrk = 5},
        {"r3_one_minute_more", 16, 1},
        {"r3_2_twenty_minutes", 20, 5},
        {.name = "r3_2_tolerance_not_paid", .length = 25, .unpaid = 10, .threshBrk = 5},
        {.name = "r3_1_tolerance_paid_with_penalty",
         .length = 25,
         .unpaid = 5,
         .threshBrk = 5,
         .auBrk = 10,
         .psBrk = true},
        // Paying the tolerance without a penalty still costs the overrun past it.
        {.name = "r3_1_tolerance_paid_no_penalty", .length = 25, .unpaid = 5, .threshBrk = 5, .psBrk = true},
        {.name = "r3_3_penalty", .length = 20, .unpaid = 10, .auBrk = 10},
        {.name = "r3_3_penalty_past_tolerance", .length = 25, .unpaid = 10, .threshBrk = 5, .auBrk = 10},
        {"r3_last_minute_before_m3", 29, 14},
        {"r3_up_to_m6_without_short_lunch", 45, 30},
        {"r6_past_m6_without_short_lunch", 46, 60},
    }),
    caseName<AbsenceCase>);

// The hour lunch starts at 35 here, the sum of Din30 and Thresh_dnr, so with M6 lowered to 30 an
// absence of 34 is unpaid as punched and 35 costs 60. Past 65 minutes the overrun is charged in
// steps: up to 15 more, 66 to 80, costs the hour plus any auDnr, 60 + 5 = 65; from 81 to 96 it
// costs 75; from 97 the punched length counts. A paid hour takes 60 off, so 70 with dinPcn leaves
// 10.
INSTANTIATE_TEST_SUITE_P(
    Lunches, Absences,
    testing::ValuesIn(std::vector<AbsenceCase>{
        {.name = "r4_short_lunch_at_m3", .length = 30, .unpaid = 30, .din30Flag = true},
        {.name = "r4_short_lunch_with_tolerance", .length = 35, .unpaid = 30, .din30Flag = true},
        {.name = "r4_short_lunch_paid", .length = 30, .unpaid = 0, .din30Flag = true, .dinPaye = true},
        {.name = "r5_2_overrun", .length = 40, .unpaid = 40, .din30Flag = true},
        {.name = "r5_2_overrun_paid_lunch", .length = 40, .unpaid = 10, .din30Flag = true, .dinPaye = true},
        {.name = "r5_1_tolerance_paid", .length = 40, .unpaid = 35, .psDnr = true, .din30Flag = true},
        {.name = "r5_1_tolerance_paid_paid_lunch",
         .length = 40,
         .unpaid = 5,
         .psDnr = true,
         .din30Flag = true,
         .dinPaye = true},
        {.name = "r5_3_penalty", .length = 40, .unpaid = 10, .auDnr = 10, .din30Flag = true},
        {.name = "r6_hour_lunch_lower_bound", .length = 35, .unpaid = 60, .m6 = 30},
        {.name = "r10_just_below_hour_lunch", .length = 34, .unpaid = 34, .m6 = 30},
        {"r6_hour_lunch", 60, 60},
        {.name = "r6_short_hour_lunch_costs_the_hour", .length = 50, .unpaid = 60, .din30Flag = false},
        {"r6_hour_lunch_upper_bound", 65, 60},
        {.name = "r6_hour_lunch_paid", .length = 60, .unpaid = 0, .dinPaye2 = true},
        {.name = "r7_punched_lunch_unpaid_as_punched", .length = 70, .unpaid = 70, .dinPcn = true},
        {.name = "r7_punched_lunch_paid_hour", .length = 70, .unpaid = 10, .dinPaye2 = true, .dinPcn = true},
        {"r8_overrun_up_to_15", 66, 60},
        {.name = "r8_overrun_with_penalty", .length = 80, .unpaid = 65, .auDnr = 5},
        {"r9_overrun_16_to_31", 81, 75},
        {"r9_upper_bound", 96, 75},
        {"r10_long_absence_unpaid", 97, 97},
        {"equal_times_paid_in_full", 0, 0},
    }),
    caseName<AbsenceCase>);

// The authorisation pass works with lunches of 30 and 60 minutes and an hour lunch from 35 +
// Thresh_dnr, whatever the model says; the editing window follows the model like the conversion.
INSTANTIATE_TEST_SUITE_P(Variants, Absences,
                         testing::ValuesIn(std::vector<AbsenceCase>{
                             {.name = "short_lunch_conversion",
                              .length = 20,
                              .unpaid = 20,
                              .m3 = 15,
                              .din30 = 20,
                              .din60 = 45,
                              .din30Flag = true},
                             {.name = "short_lunch_authorisation",
                              .length = 20,
                              .unpaid = 30,
                              .m3 = 15,
                              .din30 = 20,
                              .din60 = 45,
                              .din30Flag = true,
                              .variant = CalcVariant::Authorisation},
                             {.name = "hour_lunch_conversion",
                              .length = 28,
                              .unpaid = 45,
                              .m3 = 10,
                              .m6 = 20,
                              .din30 = 20,
                              .din60 = 45},
                             {.name = "hour_lunch_editing",
                              .length = 28,
                              .unpaid = 45,
                              .m3 = 10,
                              .m6 = 20,
                              .din30 = 20,
                              .din60 = 45,
                              .variant = CalcVariant::Editing},
                             {.name = "hour_lunch_authorisation_too_short",
                              .length = 28,
                              .unpaid = 28,
                              .m3 = 10,
                              .m6 = 20,
                              .din30 = 20,
                              .din60 = 45,
                              .variant = CalcVariant::Authorisation},
                             {.name = "hour_lunch_authorisation",
                              .length = 40,
                              .unpaid = 60,
                              .m3 = 10,
                              .m6 = 20,
                              .din30 = 20,
                              .din60 = 45,
                              .variant = CalcVariant::Authorisation},
                             {.name = "retained_lunch_conversion",
                              .length = 120,
                              .unpaid = 75,
                              .din60 = 45,
                              .dinPaye2 = true,
                              .dinPcn = true},
                             {.name = "retained_lunch_authorisation",
                              .length = 120,
                              .unpaid = 60,
                              .din60 = 45,
                              .dinPaye2 = true,
                              .dinPcn = true,
                              .variant = CalcVariant::Authorisation},
                         }),
                         caseName<AbsenceCase>);

}  // namespace
