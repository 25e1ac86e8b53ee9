/*
 * Checks the paid hours of whole days, from punches to decimal hours. dayOf and modelOf turn a row
 * into the records, evaluate runs the full calculation, and the tests compare results() with the
 * intermediate values in working(), which show where a wrong total arose. The last test instead
 * changes a punch after evaluate and repeats two steps, so it relies on the remaining steps'
 * values staying in the engine.
 */
#include <gtest/gtest.h>

#include "calc/punchdayengine.h"
#include "calctesthelpers.h"

using namespace chronodex::calc;

namespace {

// Punches of one day; empty texts are no punch.
struct DayCase {
    const char* name;
    const char* deb;
    // Give each of the ten slots a text: a shorter list would leave null pointers, which dayOf
    // dereferences when it looks for an empty text.
    std::array<const char*, 10> pairs;  // Out1, In1, ... Out5, In5
    const char* fin;
    // Decimal hours, so 7 h 50 min is written 7.0 + 50.0 / 60.0.
    double hours;
    int minPause = 15;
    // Goes to the day record, not the model, and is added to the paid time: 8 hours with 30 here
    // give 8.5.
    int minExtra = 0;
    const char* debMode = "Q";
    const char* finMode = "Q";
    long long lastSegment = -1;  // minutes, checked when not -1
};

// An absent punch is stored as 0.0, so the engine cannot tell it from a punch at midnight.
PunchDayRecord dayOf(const DayCase& c) {
    const auto t = [](const char* text) { return *text ? at(text) : 0.0; };
    PunchDayRecord day;
    day.Deb_arrond = QString::fromLatin1(c.debMode);
    day.Fin_arrond = QString::fromLatin1(c.finMode);
    day.Deb_jour = t(c.deb);
    // The order must match DayCase::pairs, departure before return, since the loop below copies by
    // index.
    double* punches[10] = {&day.Out1, &day.In1,  &day.Out2, &day.In2,  &day.Out3,
                           &day.In3,  &day.Out4, &day.In4,  &day.Out5, &day.In5};
    for (int i = 0; i < 10; ++i)
        *punches[i] = t(c.pairs[i]);
    day.Fin_jour = t(c.fin);
    day.Min_extra = c.minExtra;
    return day;
}

// The worked examples' start and end rules: tolerance 5, penalty 15, end tolerances 3 and 5.
ModelRecord modelOf(const DayCase& c) {
    ModelRecord model;
    model.Thresh_deb = 5;
    model.Au_deb = 15;
    model.Thresh_fin = 3;
    model.Thresh_fin2 = 5;
    // Breaks up to this length are paid; with 0 a 20-minute absence is unpaid as punched and 8
    // hours become 7 h 40.
    model.Min_pause = c.minPause;
    model.M3 = 30;
    model.M6 = 45;
    model.Din30 = 30;
    model.Din60 = 60;
    model.Thresh_dnr = 5;
    return model;
}

class WorkedHours : public testing::TestWithParam<DayCase> {};

// The second comparison ties the published hours to the raw total, so the two cannot drift apart
// when one of them is changed.
TEST_P(WorkedHours, DayTotal) {
    const DayCase& c = GetParam();
    const PunchDayRecord day = dayOf(c);
    const ModelRecord model = modelOf(c);
    PunchDayEngine engine;
    engine.evaluate(day, &model, nullptr);
    EXPECT_DOUBLE_EQ(engine.results().workedHours, c.hours);
    EXPECT_DOUBLE_EQ(engine.results().workedHours, PunchDayEngine::DecimalTime(engine.working().dayTotal));
    if (c.lastSegment >= 0) {
        EXPECT_EQ(totalMinutes(engine.working().lastSegment), c.lastSegment);
    }
}

// An empty text rather than a null pointer, because dayOf reads its first character.
const char* const kNone = "";
constexpr std::array<const char*, 10> kNoPairs = {kNone, kNone, kNone, kNone, kNone,
                                                  kNone, kNone, kNone, kNone, kNone};

// In the rounded row 08:07 exceeds the start tolerance and becomes 08:15, while 16:13 becomes
// 16:15, which again gives 8 hours. For the night shift the last segment runs from the missing
// fifth return, 0:00, to 06:00 on the next day, hence 30 hours. In the late evening row it runs
// from 23:00 to 01:00, 2 hours, which joins the 7 hours between 15:00 and 22:00.
INSTANTIATE_TEST_SUITE_P(
    Days, WorkedHours,
    testing::ValuesIn(std::vector<DayCase>{
        {"start_and_end_only", "08:00", kNoPairs, "16:00", 8.0},
        {"start_and_end_only_rounded", "08:07", kNoPairs, "16:13", 8.0},
        {.name = "break_paid_in_full",
         .deb = "08:00",
         .pairs = {"10:00", "10:15", kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone},
         .fin = "16:00",
         .hours = 8.0,
         .lastSegment = 16 * 60},
        {.name = "night_shift",
         .deb = "22:00",
         .pairs = kNoPairs,
         .fin = "06:00",
         .hours = 8.0,
         .lastSegment = 30 * 60},
        {.name = "fifth_return_late_evening",
         .deb = "15:00",
         .pairs = {"16:00", "16:00", "17:00", "17:00", "18:00", "18:00", "19:00", "19:00", "22:00", "23:00"},
         .fin = "01:00",
         .hours = 9.0,
         .minPause = 0,
         .lastSegment = 2 * 60},
        {"end_rounded_up_to_midnight", "16:00", kNoPairs, "23:58", 8.0},
        {.name = "no_pause_absence_unpaid",
         .deb = "08:00",
         .pairs = {"10:00", "10:20", kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone},
         .fin = "16:00",
         .hours = 7.0 + 40.0 / 60.0,
         .minPause = 0},
        {"hour_lunch_and_two_breaks",
         "08:00",
         {"10:00", "10:15", "12:00", "13:00", "15:00", "15:15", kNone, kNone, kNone, kNone},
         "17:00",
         8.0},
        {.name = "extra_minutes",
         .deb = "08:00",
         .pairs = kNoPairs,
         .fin = "16:00",
         .hours = 8.5,
         .minExtra = 30},
        {.name = "unrounded_modes",
         .deb = "08:07",
         .pairs = kNoPairs,
         .fin = "15:57",
         .hours = 7.0 + 50.0 / 60.0,
         .debMode = "N",
         .finMode = "N"},
    }),
    caseName<DayCase>);

// Missing punches count as 0:00, and a segment ending there is carried to 24:00. The paid break
// puts the return back to 10:00, so the segments are 2 h, 14 h, three times 24 h and a last one of
// 16 h. Their sum is 104 h, or 4 days and 8 hours, and the conversion to decimal hours drops the
// whole days.
TEST(WorkedHours, SegmentsOfTheBreakExample) {
    DayCase c{
        "", "08:00", {"10:00", "10:15", kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone}, "16:00", 8};
    const PunchDayRecord day = dayOf(c);
    const ModelRecord model = modelOf(c);
    PunchDayEngine engine;
    engine.evaluate(day, &model, nullptr);
    const PunchDayWorking& w = engine.working();
    EXPECT_EQ(totalMinutes(w.segment[0]), 2 * 60);
    EXPECT_EQ(totalMinutes(w.segment[1]), 14 * 60);
    EXPECT_EQ(totalMinutes(w.segment[2]), 24 * 60);
    EXPECT_EQ(totalMinutes(w.segment[4]), 24 * 60);
    EXPECT_EQ(totalMinutes(w.dayTotal), 4 * 24 * 60 + 8 * 60);
}

// A null model is valid input.
TEST(WorkedHours, MissingModelReadsAsZeros) {
    PunchDayRecord day;
    day.Deb_arrond = "Q";
    day.Fin_arrond = "Q";
    day.Deb_jour = at("08:07");
    day.Out1 = at("12:00");
    day.In1 = at("12:30");
    day.Fin_jour = at("16:13");
    PunchDayEngine engine;
    engine.evaluate(day, nullptr, nullptr);
    // Penalty 0 puts 8:07 on mark 8:00; no pause length leaves the lunch unpaid as punched;
    // 16:13 keeps its minute, Au_fin2 being 0.
    EXPECT_EQ(shown(engine.working().roundedStart), "08:00");
    EXPECT_EQ(shown(engine.working().roundedEnd), "16:13");
    EXPECT_DOUBLE_EQ(engine.results().workedHours, 7.0 + 43.0 / 60.0);
    EXPECT_EQ(engine.results().entryLateness, 0);
    EXPECT_EQ(engine.results().premiumTime, 0);
}

// The editing window re-runs only the changed step and then the totals.
TEST(PartialEvaluation, ChangedStartMovesTheHoursBeforeAnythingIsSaved) {
    // The day is not const because the test edits it below, between two calculations.
    DayCase c{.name = "", .deb = "08:07", .pairs = kNoPairs, .fin = "16:00", .hours = 0, .debMode = "Q"};
    PunchDayRecord day = dayOf(c);
    const ModelRecord model = modelOf(c);
    PunchDayEngine engine(CalcVariant::Editing);
    engine.evaluate(day, &model, nullptr);
    EXPECT_EQ(shown(engine.working().roundedStart), "08:15");
    EXPECT_DOUBLE_EQ(engine.results().workedHours, 7.75);

    // The engine is not given the record again, so the new start counts only because it reads the
    // caller's object. That object must therefore live as long as the engine is used.
    day.Deb_jour = at("08:03");
    // The start has to be rounded before the totals, which are built from the rounded value. 08:03
    // is within the tolerance of 5 and keeps its minute, giving 7 h 57.
    engine.CalculateDebJour();
    engine.CalculateHrsTrav();
    EXPECT_EQ(shown(engine.working().roundedStart), "08:03");
    EXPECT_DOUBLE_EQ(engine.results().workedHours, 7.0 + 57.0 / 60.0);
    // The end still holds its value from evaluate, as CalculateFinJour was not repeated.
    EXPECT_EQ(shown(engine.working().roundedEnd), "16:00");
}

}  // namespace
