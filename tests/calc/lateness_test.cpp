/*
 * Runs PunchDayEngine on one-day inputs and compares the minutes of lateness it reports, first for
 * the start of the day and then for a single break. Each table row holds what varies; the test
 * body copies it into a day record and a model record, calls evaluate without a card, and reads
 * results(). The break test also reads working(), so evaluate has to run first. Field defaults in
 * the case structs describe the base situation.
 */
#include <gtest/gtest.h>

#include "calc/punchdayengine.h"
#include "calctesthelpers.h"

using namespace chronodex::calc;

namespace {

struct EntryCase {
    const char* name;
    const char* mode;
    const char* deb;
    // Once the tolerance of 5 is passed the full distance counts, not the excess: 08:07 gives 7,
    // while 08:05 gives 0.
    int expected;
    int threshTot = 0;
    int auDeb = 0;
    bool debPcn = false;
    // False switches entry lateness off altogether: the not_computed row expects 0 although it has
    // both a late punch and 7 minutes by hand.
    bool calRetEnt = true;
    // Lateness entered by hand. A 7 counts even for a start at 08:00, while 0 means nothing was
    // entered and the computed value stands. Mode N ignores it.
    int retEntMan = 0;
    CalcVariant variant = CalcVariant::Conversion;
};

class EntryLateness : public testing::TestWithParam<EntryCase> {};

TEST_P(EntryLateness, FromTheRoundedStart) {
    const EntryCase& c = GetParam();
    PunchDayRecord day;
    day.Deb_arrond = QString::fromLatin1(c.mode);
    day.Deb_jour = at(c.deb);
    day.Fin_jour = at("16:00");
    day.Ret_ent_man = c.retEntMan;
    ModelRecord model;
    model.Thresh_deb = 5;
    model.Au_deb = c.auDeb;
    model.Thresh_tot = c.threshTot;
    model.CDeb_pcn = c.debPcn;
    model.CCal_ret_ent = c.calRetEnt;
    PunchDayEngine engine(c.variant);
    engine.evaluate(day, &model, nullptr);
    EXPECT_EQ(engine.results().entryLateness, c.expected);
}

// Q counts from the last half-hour mark, so 08:38 gives 38 - 30 = 8 and 08:47 gives 17. D gives 10
// for 08:10 but 0 for 08:31, where the start has moved on to the next hour. In P the threshold
// itself is already outside: with 10, 08:07 is late and 08:10 is not.
INSTANTIATE_TEST_SUITE_P(
    Rules, EntryLateness,
    testing::ValuesIn(std::vector<EntryCase>{
        {.name = "n_never_late", .mode = "N", .deb = "08:20", .expected = 0, .retEntMan = 7},
        {.name = "not_computed",
         .mode = "Q",
         .deb = "08:07",
         .expected = 0,
         .debPcn = true,
         .calRetEnt = false,
         .retEntMan = 7},
        {.name = "by_hand", .mode = "Q", .deb = "08:00", .expected = 7, .retEntMan = 7},
        {.name = "by_hand_0_lets_computed_stand", .mode = "Q", .deb = "08:07", .expected = 7, .debPcn = true},
        // A start moved onto a mark by the penalty shows no lateness.
        {.name = "q_penalty_on_mark", .mode = "Q", .deb = "08:07", .expected = 0, .auDeb = 15},
        {.name = "q_punched_minute", .mode = "Q", .deb = "08:07", .expected = 7, .debPcn = true},
        {.name = "q_within_tolerance", .mode = "Q", .deb = "08:05", .expected = 0, .debPcn = true},
        {.name = "q_second_half", .mode = "Q", .deb = "08:38", .expected = 8, .debPcn = true},
        {.name = "q_limit_conversion",
         .mode = "Q",
         .deb = "08:47",
         .expected = 17,
         .threshTot = 20,
         .debPcn = true},
        {.name = "q_limit_authorisation",
         .mode = "Q",
         .deb = "08:47",
         .expected = 0,
         .threshTot = 20,
         .debPcn = true,
         .variant = CalcVariant::Authorisation},
        {.name = "q_limit_editing",
         .mode = "Q",
         .deb = "08:47",
         .expected = 17,
         .threshTot = 20,
         .debPcn = true,
         .variant = CalcVariant::Editing},
        {.name = "p_past_tolerance", .mode = "P", .deb = "08:07", .expected = 7, .threshTot = 10},
        {.name = "p_within_tolerance", .mode = "P", .deb = "08:02", .expected = 0, .threshTot = 10},
        {.name = "p_at_threshold", .mode = "P", .deb = "08:10", .expected = 0, .threshTot = 10},
        {"d_late", "D", "08:10", 10},
        {"d_within_tolerance", "D", "08:04", 0},
        {"d_rounded_to_next_hour", "D", "08:31", 0},
        // The lateness rules compare the letter exactly.
        {.name = "lowercase_q_not_late", .mode = "q", .deb = "08:07", .expected = 0, .debPcn = true},
        {.name = "lowercase_n_by_hand", .mode = "n", .deb = "08:07", .expected = 7, .retEntMan = 7},
    }),
    caseName<EntryCase>);

// One absence from 12:00; the adjusted return follows from the absence rules.
struct BreakCase {
    const char* name;
    int length;
    int expected;
    int m3 = 30;
    int m6 = 45;
    int minPause = 15;
    int auBrk = 0;
    // Allowance for the hour lunch, in minutes. With 45 and a break of 70 the conversion gives 70
    // - 45 = 25, while the authorisation still takes off 60 and gives 10.
    int din60 = 60;
    bool din30Flag = false;
    bool dinPaye = false;
    bool dinPcn = false;
    CalcVariant variant = CalcVariant::Conversion;
};

class BreakLateness : public testing::TestWithParam<BreakCase> {};

TEST_P(BreakLateness, FromTheUnpaidMinutes) {
    const BreakCase& c = GetParam();
    PunchDayRecord day;
    day.Deb_jour = at("08:00");
    day.Out1 = at("12:00");
    // Times are fractions of a day, hence the 1440 minutes. The divisor must stay a double: in
    // integers 70 / 1440 is 0 and the return would equal the departure.
    day.In1 = day.Out1 + c.length / 1440.0;
    day.Fin_jour = at("17:00");
    day.CDin_30 = c.din30Flag;
    day.CDin_paye = c.dinPaye;
    ModelRecord model;
    model.M3 = c.m3;
    model.M6 = c.m6;
    model.Min_pause = c.minPause;
    model.Au_brk = c.auBrk;
    model.Din30 = 30;
    model.Din60 = c.din60;
    model.Thresh_dnr = 5;
    model.CDin_pcn = c.dinPcn;
    PunchDayEngine engine(c.variant);
    engine.evaluate(day, &model, nullptr);
    const PunchDayResults& r = engine.results();
    EXPECT_EQ(r.breakLateness[0], c.expected);
    // A negative lateness is a legal result but does not count as a late absence, so the row
    // expecting -10 must show 0 here.
    EXPECT_EQ(r.lateAbsences, c.expected > 0 ? 1 : 0);
    // Recomputes the lateness from the adjusted return that evaluate left behind; both routes must
    // agree, negative values included.
    EXPECT_EQ(engine.Retards(engine.working().adjustedReturn[0], day.Out1), c.expected);
    // Index 0 is the Out1/In1 pair. The other four stay at their defaults and must not pick up any
    // lateness.
    for (int k = 1; k < 5; ++k)
        EXPECT_EQ(r.breakLateness[k], 0) << "empty pair " << k + 1;
}

// With a pause of 15, a break of 20 gives 5 and one of 45 gives 30. With CDin_30 set, the short
// lunch of 30 is taken off instead, so 40 gives 10. The hour lunch takes off 60: 70 gives 10, and
// 55 gives 0 rather than -5. A break of 90 still gives 30, but 91 is past the bound and gives 0.
INSTANTIATE_TEST_SUITE_P(
    Rules, BreakLateness,
    testing::ValuesIn(std::vector<BreakCase>{
        {"paid_in_full", 15, 0},
        {"r1_twenty_minute_break", 20, 5},
        {"r1_up_to_m3_less_pause", 29, 14},
        {"r2_up_to_m6", 45, 30},
        {.name = "r2_short_lunch_unpaid", .length = 30, .expected = 0, .din30Flag = true},
        {.name = "r2_short_lunch_paid", .length = 30, .expected = 0, .din30Flag = true, .dinPaye = true},
        {.name = "r2_short_lunch_overrun", .length = 40, .expected = 10, .din30Flag = true},
        // A penalised break below the unpaid short lunch goes negative and is no late absence.
        {.name = "r2_negative", .length = 20, .expected = -10, .auBrk = 20, .din30Flag = true},
        {.name = "r3_punched_hour_lunch_70", .length = 70, .expected = 10, .m3 = 20, .dinPcn = true},
        {.name = "r3_hour_lunch_55_costs_the_hour", .length = 55, .expected = 0, .m3 = 20, .dinPcn = true},
        {.name = "r3_upper_bound", .length = 90, .expected = 30, .m3 = 20, .dinPcn = true},
        {.name = "r4_past_upper_bound", .length = 91, .expected = 0, .m3 = 20, .dinPcn = true},
        {.name = "r3_conversion_model_lunch",
         .length = 70,
         .expected = 25,
         .m3 = 20,
         .din60 = 45,
         .dinPcn = true},
        {.name = "r3_authorisation_hour_lunch",
         .length = 70,
         .expected = 10,
         .m3 = 20,
         .din60 = 45,
         .dinPcn = true,
         .variant = CalcVariant::Authorisation},
        // With M3 below the pause an untouched pair must still not count as late.
        {.name = "nothing_unpaid_is_never_late", .length = 10, .expected = 0, .m3 = 10, .din30Flag = true},
    }),
    caseName<BreakCase>);

}  // namespace
