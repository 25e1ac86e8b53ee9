/*
 * Checks the trail that PunchDayEngine keeps of its decisions, where an entry names a value, the
 * rule that decided it and the text to show. The engine tests run evaluate() on the same sample
 * day and then look entries up by value and index. They pin which rule was chosen, the order of
 * the entries, what a rerun step replaces, and that recording leaves the results alone. The last
 * test covers the text helpers without an engine.
 */
#include <gtest/gtest.h>

#include "calc/punchdayengine.h"
#include "calctesthelpers.h"

using namespace chronodex::calc;

namespace {

// The pointer leads into the caller's list, so that list must stay alive and unchanged while it is
// used. Null means that no entry has both this value and this index.
const TrailEntry* find(const QList<TrailEntry>& trail, CalcValue value, int index = 0) {
    for (const TrailEntry& e : trail)
        if (e.value == value && e.index == index)
            return &e;
    return nullptr;
}

// One day in mode "Q" with a single break. The start, 08:07, is 7 minutes past the mark, more than
// Thresh_deb (5), so Au_deb (15) gives 08:15.
struct Example {
    PunchDayRecord day;
    ModelRecord model;
    Example() {
        day.Deb_arrond = "Q";
        day.Fin_arrond = "Q";
        day.Deb_jour = at("08:07");
        day.Out1 = at("10:00");
        day.In1 = at("10:20");
        day.Fin_jour = at("16:13");
        model.Thresh_deb = 5;
        model.Au_deb = 15;
        model.Thresh_fin = 3;
        model.Thresh_fin2 = 5;
        model.Min_pause = 15;
        model.M3 = 30;
    }
};

TEST(Trail, NamesTheRuleThatDecidedEachValue) {
    Example ex;
    PunchDayEngine engine;
    // The null last argument is the card, which is why premium time ends with PremiumNotOnCard.
    engine.evaluate(ex.day, &ex.model, nullptr);
    const QList<TrailEntry> trail = engine.trail();

    const TrailEntry* start = find(trail, CalcValue::RoundedStart);
    ASSERT_TRUE(start);
    EXPECT_EQ(start->shown(), "08:15");
    EXPECT_EQ(start->rule, CalcRule::StartQuarterBeforeQ);
    EXPECT_STREQ(calcRuleText(start->rule).english,
                 "mode \"Q\", rule 2: past Thresh_deb, before q: mark punched-start offset + Au_deb");
    const TrailEntry* end = find(trail, CalcValue::RoundedEnd);
    ASSERT_TRUE(end);
    EXPECT_EQ(end->shown(), "16:15");
    EXPECT_EQ(end->rule, CalcRule::EndToNextMark);
    const TrailEntry* absence = find(trail, CalcValue::AdjustedReturn, 1);
    ASSERT_TRUE(absence);
    EXPECT_EQ(absence->name(), "adjusted return 1");
    EXPECT_EQ(absence->rule, CalcRule::ReturnBreakNoPenalty);
    const TrailEntry* late = find(trail, CalcValue::BreakLateness, 1);
    ASSERT_TRUE(late);
    // The break from 10:00 to 10:20 lasts 20 minutes; less the 15 of Min_pause, 5 are late.
    EXPECT_EQ(late->decided, 5);
    EXPECT_EQ(find(trail, CalcValue::PremiumTime)->rule, CalcRule::PremiumNotOnCard);
    // The missing card is the first thing said.
    EXPECT_EQ(trail.first().value, CalcValue::Card);
}

TEST(Trail, FollowsTheOrderOfTheCalculation) {
    Example ex;
    PunchDayEngine engine;
    engine.evaluate(ex.day, &ex.model, nullptr);
    const QList<TrailEntry> trail = engine.trail();
    // Gives the first index of a value, or -1 without an entry. A missing right-hand value
    // therefore fails its comparison.
    const auto position = [&](CalcValue v) {
        for (int i = 0; i < trail.size(); ++i)
            if (trail[i].value == v)
                return i;
        return -1;
    };
    EXPECT_LT(position(CalcValue::EffectiveStart), position(CalcValue::RoundedStart));
    EXPECT_LT(position(CalcValue::RoundedStart), position(CalcValue::RoundedEnd));
    EXPECT_LT(position(CalcValue::RoundedEnd), position(CalcValue::AdjustedReturn));
    EXPECT_LT(position(CalcValue::AdjustedReturn), position(CalcValue::DayTotal));
    EXPECT_LT(position(CalcValue::DayTotal), position(CalcValue::PremiumTime));
}

TEST(Trail, RerunningAStepReplacesOnlyItsDecisions) {
    Example ex;
    PunchDayEngine engine(CalcVariant::Editing);
    engine.evaluate(ex.day, &ex.model, nullptr);
    const int size = engine.trail().size();

    // The engine reads the day handed to evaluate() again, so changing it in place is enough, and
    // ex must outlive the reruns.
    ex.day.Fin_jour = at("16:02");
    engine.CalculateFinJour();
    engine.CalculateHrsTrav();
    const QList<TrailEntry> trail = engine.trail();
    // An equal size shows that the rerun steps replaced their old entries instead of adding new
    // ones.
    EXPECT_EQ(trail.size(), size);
    EXPECT_EQ(find(trail, CalcValue::RoundedEnd)->shown(), "16:00");
    EXPECT_EQ(find(trail, CalcValue::RoundedStart)->shown(), "08:15");
}

TEST(Trail, TurnedOffRecordsNothingAndChangesNoResult) {
    Example ex;
    PunchDayEngine explained;
    explained.evaluate(ex.day, &ex.model, nullptr);
    PunchDayEngine silent;
    silent.setTrailEnabled(false);
    silent.evaluate(ex.day, &ex.model, nullptr);
    EXPECT_TRUE(silent.trail().isEmpty());
    EXPECT_EQ(silent.working().dayTotal, explained.working().dayTotal);
    EXPECT_EQ(silent.working().roundedStart, explained.working().roundedStart);
    EXPECT_EQ(silent.results().breakLateness, explained.results().breakLateness);
    EXPECT_EQ(silent.results().workedHours, explained.results().workedHours);
}

TEST(Trail, ShownValues) {
    EXPECT_EQ(calcTimeText(at("08:15")), "08:15");
    EXPECT_EQ(calcTimeText(at("08:15:30")), "08:15:30");
    // Times are fractions of a day, so the whole part is shown as a count of days.
    EXPECT_EQ(calcTimeText(1.0 + at("01:00")), "01:00 +1d");
    // Four days and 8 hours make 4 x 24 + 8 = 104 hours, while the fraction alone reads 08:00.
    EXPECT_EQ(calcDurationText(4.0 + at("08:00")), "104:00 (reads 08:00)");
    EXPECT_EQ(calcDurationText(at("02:05")), "2:05");
}

}  // namespace
