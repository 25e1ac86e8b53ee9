/*
 * Checks how PunchDayEngine turns a punched arrival into the rounded start, with one table row per
 * rule or boundary. The StartCase rows share one test body, which copies a row into a day record
 * and a model record, hands both to a new engine, runs CalculateDebJour and reads the result from
 * working(). The three tables cover different rounding mode letters, and the plain test at the end
 * looks at the effective start instead of the rounded one. The context has to be set before the
 * calculation. Times are compared as text, so a failure shows clock times.
 */
#include <gtest/gtest.h>

#include "calc/punchdayengine.h"
#include "calctesthelpers.h"

using namespace chronodex::calc;

namespace {

// The worked example's model unless a row says otherwise: tolerance 5, penalty 15.
struct StartCase {
    // Becomes part of the test's name through caseName, which turns characters other than letters
    // and digits into underscores. Names must stay unique within a table after that change,
    // because GoogleTest rejects duplicates.
    const char* name;
    // The rounding letter, in either case: "q" gives the same result as "Q". An unknown letter
    // such as "X", or no letter, leaves the start unrounded, though "X" still follows the profile.
    // "N" keeps the punch even when the profile is on.
    const char* mode;
    const char* deb;
    // Compared with the text that shown() makes of the result, so it must be written in the
    // engine's own format, as in "08:15".
    const char* expected;
    // Tolerance in minutes, itself included: in mode Q with 5, 08:05 stays and 08:06 moves to
    // 08:15. Modes H and D take a punch within it back to the hour (08:04 in D gives 08:00), while
    // Q and P keep the minute unless psDeb is set. The short rows fill the fields by position and
    // the others by name, and C++ wants the names in the order of declaration, so moving a field
    // here breaks rows.
    int threshDeb = 5;
    // Penalty in minutes. Its effect shows best with debPcn, where it is added to the punch
    // itself: 08:07 becomes 08:22 with 15 and stays 08:07 with 0.
    int auDeb = 15;
    // In mode Q, the minute from which a start goes on to the next half hour. With 0 the change
    // comes at 15 and 45; with 20 it comes at 20 and 50, so 08:17 gives 08:15, 08:20 gives 08:30,
    // 08:49 gives 08:45 and 08:50 gives 09:00. In mode P it is the lower bound of the part of a
    // quarter that is rounded up.
    int threshTot = 0;
    // The upper bound in mode P, itself excluded. With bounds 5 and 10, 08:09 goes up to 08:15 but
    // 08:10 stays. The same pattern returns in the later quarters: 08:35 gives 08:45, and 08:40
    // stays.
    int auTot = 0;
    // Minutes granted before the mark that the start is rounded to: 08:20 in mode Q would give
    // 08:30, and 10 minutes bring it back to 08:20. In mode Q it applies to starts that go to the
    // half hour or the full hour; 08:10 and 08:40, which go to 08:15 and 08:45, get an allowance
    // of 0.
    int minAv = 0;
    // Limits the allowance to the time between the punch and the mark, so that the start can't
    // fall before the punch. For 08:50 with 15 minutes the mark is 09:00: without the limit the
    // start is 08:45, with it the allowance shrinks to 10 and the start is 08:50.
    bool retAv = false;
    // Pays the tolerance: a punch just past a mark counts from that mark. In mode Q 08:03 gives
    // 08:00 and 08:35 gives 08:30, where both would otherwise keep their minute; in mode P 08:47
    // gives 08:45.
    bool psDeb = false;
    // Makes the result follow the punched minute instead of a fixed mark. With the default penalty
    // 08:38 gives 38 + 15 = 53, so 08:53 and not 08:45.
    bool debPcn = false;
    // Lets an early punch count from debEmp. In mode Q a punch at 07:50 with debEmp 08:00 still
    // ends at 08:15, not 08:00, because the punch's own minute, 50, is what the tolerance is
    // compared with. A punch after debEmp, such as 08:07, is rounded from its own time.
    bool profil = false;
    const char* debEmp = "00:00";
    // The value after the limit of retAv, not the one put in: minAv 90 for a punch at 08:55 in
    // mode H gives 5. The marker for "not checked" is -1 because 0 is a result that some rows ask
    // for.
    int allowance = -1;  // checked when not -1
    // Minutes kept from the punch when debPcn is set: 7 for 08:07 and 8 for 08:38, counted from
    // the half hour. For 08:33 it is 18, counted from the quarter before, and that start stays as
    // punched.
    int offset = -1;     // checked when not -1
};

// Has no members of its own; it lets the row tables share the test body below.
class StartRounding : public testing::TestWithParam<StartCase> {};

TEST_P(StartRounding, RoundedStart) {
    const StartCase& c = GetParam();
    PunchDayRecord day;
    day.Deb_arrond = QString::fromLatin1(c.mode);
    // at() throws on a text that is not a time, so a mistyped row fails instead of being tested
    // with a wrong time.
    day.Deb_jour = at(c.deb);
    day.Min_av = c.minAv;
    day.CProfil_deb = c.profil;
    ModelRecord model;
    model.Thresh_deb = c.threshDeb;
    model.Au_deb = c.auDeb;
    model.Thresh_tot = c.threshTot;
    model.Au_tot = c.auTot;
    model.CRet_av = c.retAv;
    model.CPs_deb = c.psDeb;
    model.CDeb_pcn = c.debPcn;
    model.Deb_emp = at(c.debEmp);

    PunchDayEngine engine;
    // Each row gets a new engine, so no working value can carry over from the row before. The
    // engine is given the address of the model, which lives until the end of the test.
    engine.setContext(day, &model, nullptr);
    engine.CalculateDebJour();
    EXPECT_EQ(shown(engine.working().roundedStart), c.expected);
    if (c.allowance >= 0) {
        EXPECT_EQ(engine.working().startAllowance, c.allowance);
    }
    if (c.offset >= 0) {
        EXPECT_EQ(engine.working().punchedStartOffset, c.offset);
    }
}

// In mode Q the hour falls into bands. With the default values, minutes up to 5 stay, 6 to 14 go
// to 15, 15 to 30 go to 30, 31 to 35 stay, 36 to 44 go to 45, and from 45 on the start is the next
// hour. The rows sit on both sides of these limits, where a changed comparison would show first.
INSTANTIATE_TEST_SUITE_P(
    ModeQ, StartRounding,
    testing::ValuesIn(std::vector<StartCase>{
        // The worked example.
        {"example_0803_stays", "Q", "08:03", "08:03"},
        {"example_0807", "Q", "08:07", "08:15"},
        {"example_0820", "Q", "08:20", "08:30"},
        {"example_0840", "Q", "08:40", "08:45"},
        {"example_0850", "Q", "08:50", "09:00"},
        {.name = "example_0803_pay_tolerance",
         .mode = "Q",
         .deb = "08:03",
         .expected = "08:00",
         .psDeb = true},
        // Rule boundaries.
        {"r1_at_tolerance", "Q", "08:05", "08:05"},
        {"r2_just_past_tolerance", "Q", "08:06", "08:15"},
        {"r2_last_minute_before_q", "Q", "08:14", "08:15"},
        {"r3_at_q", "Q", "08:15", "08:30"},
        {"r3_at_30", "Q", "08:30", "08:30"},
        {"r3_past_30_keeps_start", "Q", "08:35", "08:35"},
        {.name = "r3_past_30_pay_tolerance", .mode = "Q", .deb = "08:35", .expected = "08:30", .psDeb = true},
        {"r4_past_tolerance_30", "Q", "08:36", "08:45"},
        {"r4_last_before_q30", "Q", "08:44", "08:45"},
        {"r6_at_q30", "Q", "08:45", "09:00"},
        {"lowercase_letter", "q", "08:07", "08:15"},
        // Personalised quarter threshold.
        {.name = "q20_r2", .mode = "Q", .deb = "08:17", .expected = "08:15", .threshTot = 20},
        {.name = "q20_r3", .mode = "Q", .deb = "08:20", .expected = "08:30", .threshTot = 20},
        {.name = "q20_r4", .mode = "Q", .deb = "08:49", .expected = "08:45", .threshTot = 20},
        {.name = "q20_r6", .mode = "Q", .deb = "08:50", .expected = "09:00", .threshTot = 20},
        // Punched-start offset: the start keeps its minute when there is no penalty.
        {.name = "pcn_r2",
         .mode = "Q",
         .deb = "08:07",
         .expected = "08:07",
         .auDeb = 0,
         .debPcn = true,
         .offset = 7},
        {.name = "pcn_r2_with_penalty",
         .mode = "Q",
         .deb = "08:07",
         .expected = "08:22",
         .debPcn = true,
         .offset = 7},
        {.name = "pcn_r4", .mode = "Q", .deb = "08:38", .expected = "08:53", .debPcn = true, .offset = 8},
        {.name = "pcn_remainder_within_tolerance",
         .mode = "Q",
         .deb = "08:33",
         .expected = "08:33",
         .debPcn = true,
         .offset = 18},
        // Allowance before the mark.
        {.name = "allowance_r3",
         .mode = "Q",
         .deb = "08:20",
         .expected = "08:20",
         .minAv = 10,
         .allowance = 10},
        {.name = "allowance_r3_capped_by_punch",
         .mode = "Q",
         .deb = "08:25",
         .expected = "08:25",
         .minAv = 10,
         .retAv = true,
         .allowance = 5},
        {.name = "allowance_r3_below_cap",
         .mode = "Q",
         .deb = "08:20",
         .expected = "08:25",
         .minAv = 5,
         .retAv = true,
         .allowance = 5},
        {.name = "allowance_r6",
         .mode = "Q",
         .deb = "08:50",
         .expected = "08:45",
         .minAv = 15,
         .allowance = 15},
        {.name = "allowance_r6_capped",
         .mode = "Q",
         .deb = "08:50",
         .expected = "08:50",
         .minAv = 15,
         .retAv = true,
         .allowance = 10},
        {.name = "allowance_before_q_is_0",
         .mode = "Q",
         .deb = "08:10",
         .expected = "08:15",
         .minAv = 15,
         .allowance = 0},
        {.name = "allowance_past_30_is_0",
         .mode = "Q",
         .deb = "08:40",
         .expected = "08:45",
         .minAv = 15,
         .allowance = 0},
        // Profile: the start counts from Deb_emp, with the punch's own minute in rule 1.
        {.name = "profile_rule5",
         .mode = "Q",
         .deb = "07:50",
         .expected = "08:15",
         .profil = true,
         .debEmp = "08:00"},
        {.name = "profile_late_punch_rounds_itself",
         .mode = "Q",
         .deb = "08:07",
         .expected = "08:15",
         .profil = true,
         .debEmp = "08:00"},
    }),
    caseName<StartCase>);

// Mode H knows just the full hour: up to the tolerance the start goes back to it, and one minute
// later, at 08:06, it goes on to 09:00. Mode D keeps a start between the tolerance and minute 30
// and moves on to the next hour from minute 31. An allowance is taken off that next hour: 08:31
// with 5 minutes gives 08:55.
INSTANTIATE_TEST_SUITE_P(ModesHD, StartRounding,
                         testing::ValuesIn(std::vector<StartCase>{
                             {"h_r2_at_tolerance", "H", "08:05", "08:00"},
                             {"h_r1_past_tolerance", "H", "08:06", "09:00"},
                             {.name = "h_r1_allowance",
                              .mode = "H",
                              .deb = "08:06",
                              .expected = "08:50",
                              .minAv = 10,
                              .allowance = 10},
                             {.name = "h_r1_allowance_capped",
                              .mode = "H",
                              .deb = "08:55",
                              .expected = "08:55",
                              .minAv = 90,
                              .retAv = true,
                              .allowance = 5},
                             {"d_r2_within_tolerance", "D", "08:04", "08:00"},
                             {"d_r2_keeps_start", "D", "08:10", "08:10"},
                             {"d_r2_at_30", "D", "08:30", "08:30"},
                             {"d_r3_at_31", "D", "08:31", "09:00"},
                             {.name = "d_r3_allowance",
                              .mode = "D",
                              .deb = "08:31",
                              .expected = "08:55",
                              .minAv = 5,
                              .allowance = 5},
                             {.name = "d_allowance_0_before_30",
                              .mode = "D",
                              .deb = "08:20",
                              .expected = "08:20",
                              .minAv = 5,
                              .allowance = 0},
                             {.name = "d_r1_profile_keeps_start",
                              .mode = "D",
                              .deb = "08:40",
                              .expected = "08:40",
                              .profil = true,
                              .debEmp = "08:00"},
                             {.name = "d_r1_profile_early_punch",
                              .mode = "D",
                              .deb = "07:45",
                              .expected = "08:00",
                              .profil = true,
                              .debEmp = "08:00"},
                             {.name = "n_keeps_punch_despite_profile",
                              .mode = "N",
                              .deb = "08:07",
                              .expected = "08:07",
                              .profil = true,
                              .debEmp = "09:00"},
                             {"other_letter_keeps_start", "X", "08:07", "08:07"},
                             {"empty_mode_keeps_start", "", "08:07", "08:07"},
                             {.name = "other_letter_uses_profile",
                              .mode = "X",
                              .deb = "07:50",
                              .expected = "08:00",
                              .profil = true,
                              .debEmp = "08:00"},
                         }),
                         caseName<StartCase>);

// Mode "P": tolerance 2, personalised bounds 5 and 10.
INSTANTIATE_TEST_SUITE_P(ModeP, StartRounding,
                         testing::ValuesIn(std::vector<StartCase>{
                             {.name = "r1",
                              .mode = "P",
                              .deb = "08:02",
                              .expected = "08:02",
                              .threshDeb = 2,
                              .threshTot = 5,
                              .auTot = 10},
                             {.name = "r1_pay",
                              .mode = "P",
                              .deb = "08:02",
                              .expected = "08:00",
                              .threshDeb = 2,
                              .threshTot = 5,
                              .auTot = 10,
                              .psDeb = true},
                             {.name = "r2",
                              .mode = "P",
                              .deb = "08:04",
                              .expected = "08:04",
                              .threshDeb = 2,
                              .threshTot = 5,
                              .auTot = 10},
                             {.name = "r3_low",
                              .mode = "P",
                              .deb = "08:05",
                              .expected = "08:15",
                              .threshDeb = 2,
                              .threshTot = 5,
                              .auTot = 10},
                             {.name = "r3_high",
                              .mode = "P",
                              .deb = "08:09",
                              .expected = "08:15",
                              .threshDeb = 2,
                              .threshTot = 5,
                              .auTot = 10},
                             {.name = "r4",
                              .mode = "P",
                              .deb = "08:10",
                              .expected = "08:10",
                              .threshDeb = 2,
                              .threshTot = 5,
                              .auTot = 10},
                             {.name = "r4_pay",
                              .mode = "P",
                              .deb = "08:17",
                              .expected = "08:15",
                              .threshDeb = 2,
                              .threshTot = 5,
                              .auTot = 10,
                              .psDeb = true},
                             {.name = "r5",
                              .mode = "P",
                              .deb = "08:18",
                              .expected = "08:18",
                              .threshDeb = 2,
                              .threshTot = 5,
                              .auTot = 10},
                             {.name = "r6",
                              .mode = "P",
                              .deb = "08:20",
                              .expected = "08:30",
                              .threshDeb = 2,
                              .threshTot = 5,
                              .auTot = 10},
                             {.name = "r7_pay",
                              .mode = "P",
                              .deb = "08:25",
                              .expected = "08:30",
                              .threshDeb = 2,
                              .threshTot = 5,
                              .auTot = 10,
                              .psDeb = true},
                             {.name = "r8",
                              .mode = "P",
                              .deb = "08:33",
                              .expected = "08:33",
                              .threshDeb = 2,
                              .threshTot = 5,
                              .auTot = 10},
                             {.name = "r9",
                              .mode = "P",
                              .deb = "08:35",
                              .expected = "08:45",
                              .threshDeb = 2,
                              .threshTot = 5,
                              .auTot = 10},
                             {.name = "r10",
                              .mode = "P",
                              .deb = "08:40",
                              .expected = "08:40",
                              .threshDeb = 2,
                              .threshTot = 5,
                              .auTot = 10},
                             {.name = "r10_pay",
                              .mode = "P",
                              .deb = "08:47",
                              .expected = "08:45",
                              .threshDeb = 2,
                              .threshTot = 5,
                              .auTot = 10,
                              .psDeb = true},
                             {.name = "r11",
                              .mode = "P",
                              .deb = "08:48",
                              .expected = "08:48",
                              .threshDeb = 2,
                              .threshTot = 5,
                              .auTot = 10},
                             {.name = "r12",
                              .mode = "P",
                              .deb = "08:50",
                              .expected = "09:00",
                              .threshDeb = 2,
                              .threshTot = 5,
                              .auTot = 10},
                             {.name = "r13",
                              .mode = "P",
                              .deb = "08:55",
                              .expected = "08:55",
                              .threshDeb = 2,
                              .threshTot = 5,
                              .auTot = 10},
                             {.name = "allowance_capped",
                              .mode = "P",
                              .deb = "08:05",
                              .expected = "08:12",
                              .threshDeb = 2,
                              .threshTot = 5,
                              .auTot = 10,
                              .minAv = 3,
                              .retAv = true,
                              .allowance = 3},
                             {.name = "allowance_to_quarter",
                              .mode = "P",
                              .deb = "08:20",
                              .expected = "08:20",
                              .threshDeb = 2,
                              .threshTot = 5,
                              .auTot = 10,
                              .minAv = 20,
                              .retAv = true,
                              .allowance = 10},
                         }),
                         caseName<StartCase>);

// Looks at effectiveStart, the time that the profile has settled on, so the thresholds of the
// rounding modes need no values here.
TEST(EffectiveStart, ProfileAppliesOnlyToAnEarlyPunchOutsideModeN) {
    ModelRecord model;
    model.Deb_emp = at("08:00");
    PunchDayRecord day;
    day.CProfil_deb = true;
    day.Deb_arrond = "Q";
    PunchDayEngine engine;
    // The context is set once, and the day is changed afterwards. The expectations below hold only
    // if the engine reads the caller's record at each calculation, so day and model must outlive
    // the engine's use of them.
    engine.setContext(day, &model, nullptr);

    // Earlier than Deb_emp, so the profile's 08:00 takes the place of the punch.
    day.Deb_jour = at("07:40");
    engine.CalculateDebJour();
    EXPECT_EQ(shown(engine.working().effectiveStart), "08:00");
    // Later than Deb_emp, so the punch stands. This also shows that the 08:00 of the first
    // calculation is not kept.
    day.Deb_jour = at("08:10");
    engine.CalculateDebJour();
    EXPECT_EQ(shown(engine.working().effectiveStart), "08:10");
    day.Deb_jour = at("07:40");
    // The early punch again, now in mode N, given in lower case to show that the letter's case
    // makes no difference: the profile is passed over and 07:40 stays.
    day.Deb_arrond = "n";
    engine.CalculateDebJour();
    EXPECT_EQ(shown(engine.working().effectiveStart), "07:40");
}

}  // namespace
