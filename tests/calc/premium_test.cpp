/*
 * Checks how much worked time falls inside a model's premium window and whether the resulting
 * hours count as written. Each test builds a day, a model with a Monday window and, except in one
 * case, a card, then runs evaluate and reads results(). The window is clipped to the worked day
 * and unpaid lunch is left out of it. premiumTime is a fraction of a day, while premiumHours is in
 * decimal hours.
 */
#include <gtest/gtest.h>

#include "calc/punchdayengine.h"
#include "calctesthelpers.h"

using namespace chronodex::calc;

namespace {

// A Monday from 8:00 to 17:00 under a model whose hour lunch is unpaid; the premium window is on
// Monday unless a row says otherwise.
struct PremiumCase {
    const char* name;
    const char* from;
    const char* to;
    int minutes;  // premium time as it reads, in minutes
    const char* lunchOut = "";
    const char* lunchIn = "";
    const char* deb = "08:00";
    const char* fin = "17:00";
    bool cprime = true;
    // Zero means no premium on Mondays. The figure is not multiplied into the time: at 1.5, a
    // window of two hours still reads as 120 minutes.
    double monday = 1.5;
    const char* date = "2024-03-04";
};

class PremiumTime : public testing::TestWithParam<PremiumCase> {};

TEST_P(PremiumTime, WorkedTimeInsideTheWindow) {
    const PremiumCase& c = GetParam();
    PunchDayRecord day;
    // The optional is dereferenced directly, so each row has to give a valid ISO date.
    day.Date_trav = *PunchDayJson::parseDate(QString::fromLatin1(c.date));
    day.Deb_jour = at(c.deb);
    day.Fin_jour = at(c.fin);
    // lunchOut alone decides whether there is a lunch, so a row that sets it must set lunchIn too.
    // Otherwise the pair keeps its defaults.
    if (*c.lunchOut) {
        day.Out1 = at(c.lunchOut);
        day.In1 = at(c.lunchIn);
    }
    ModelRecord model;
    model.Min_pause = 15;
    model.M3 = 30;
    model.M6 = 45;
    model.Din30 = 30;
    // Matches the 12:00 to 13:00 lunch used in the rows, so the whole hour is unpaid and drops out
    // of the premium.
    model.Din60 = 60;
    model.Thresh_dnr = 5;
    model.Lun_deb = at(c.from);
    model.Lun_fin = at(c.to);
    model.Lun_prm = c.monday;
    CardRecord card;
    card.Cprime = c.cprime;

    PunchDayEngine engine;
    engine.evaluate(day, &model, &card);
    const double premium = engine.results().premiumTime;
    // MinutesInTime reads a negative time back from midnight, so -01:00 would show as 23 hours.
    // The guard turns anything not above zero into 0.
    EXPECT_EQ(premium > 0 ? PunchDayEngine::MinutesInTime(premium) : 0, c.minutes);
    // PrimeHours must agree with the value evaluate stored. Comparing whole minutes keeps
    // floating-point noise out.
    EXPECT_EQ(totalMinutes(engine.PrimeHours()), totalMinutes(premium));
}

// With lunch from 12:00 to 13:00, a window of 11:00 to 14:00 gives 180 - 60 = 120. One closing at
// 12:30 stops counting at 12:00, and one opening at 12:30 starts at 13:00. A window starting at
// 00:00 is taken as no window, so 00:00 to 12:00 earns 0 although four worked hours lie inside it.
INSTANTIATE_TEST_SUITE_P(
    Windows, PremiumTime,
    testing::ValuesIn(std::vector<PremiumCase>{
        {"inside_the_day", "10:00", "12:00", 120},
        {"before_the_day", "06:00", "07:00", 0},
        {"after_the_day", "18:00", "20:00", 0},
        {"over_the_start", "07:00", "09:00", 60},
        {"over_the_end", "16:00", "19:00", 60},
        {"around_the_whole_day", "07:00", "18:00", 540},
        {.name = "no_cprime", .from = "10:00", .to = "12:00", .minutes = 0, .cprime = false},
        {.name = "no_premium_that_day", .from = "10:00", .to = "12:00", .minutes = 0, .monday = 0},
        {.name = "window_on_another_day", .from = "10:00", .to = "12:00", .minutes = 0, .date = "2024-03-05"},
        {"window_start_0000_is_none", "00:00", "12:00", 0},
        {.name = "around_unpaid_lunch",
         .from = "11:00",
         .to = "14:00",
         .minutes = 120,
         .lunchOut = "12:00",
         .lunchIn = "13:00"},
        {.name = "closes_during_lunch",
         .from = "10:00",
         .to = "12:30",
         .minutes = 120,
         .lunchOut = "12:00",
         .lunchIn = "13:00"},
        {.name = "opens_during_lunch",
         .from = "12:30",
         .to = "15:00",
         .minutes = 120,
         .lunchOut = "12:00",
         .lunchIn = "13:00"},
    }),
    caseName<PremiumCase>);

TEST(PremiumTime, MissingCardEarnsNoPremium) {
    PunchDayRecord day;
    day.Date_trav = QDate(2024, 3, 4);
    day.Deb_jour = at("08:00");
    day.Fin_jour = at("17:00");
    ModelRecord model;
    model.Lun_deb = at("10:00");
    model.Lun_fin = at("12:00");
    model.Lun_prm = 1;
    PunchDayEngine engine;
    // The window lies inside the day and the model grants a premium, so the null card is what
    // brings the result to 0.
    engine.evaluate(day, &model, nullptr);
    EXPECT_EQ(engine.results().premiumTime, 0);
}

// Conversion leaves Hrs_prime as it is when there is no premium; the other callers store 0.
struct StoreCase {
    const char* name;
    CalcVariant variant;
    // End of a window that opens at 06:00. At 07:00 it closes before work starts at 08:00; at
    // 09:30 it leaves 1.5 hours.
    const char* to;
    bool written;
    double hours;
};

class PremiumStored : public testing::TestWithParam<StoreCase> {};

TEST_P(PremiumStored, ByVariant) {
    const StoreCase& c = GetParam();
    PunchDayRecord day;
    day.Date_trav = QDate(2024, 3, 4);
    day.Deb_jour = at("08:00");
    day.Fin_jour = at("17:00");
    ModelRecord model;
    model.Lun_deb = at("06:00");
    model.Lun_fin = at(c.to);
    model.Lun_prm = 1;
    CardRecord card{true, "Marie", "Tremblay"};
    PunchDayEngine engine(c.variant);
    engine.evaluate(day, &model, &card);
    // premiumHours is 0 in each row without a premium, so this flag is what separates storing 0
    // from leaving the field alone.
    EXPECT_EQ(engine.results().hrsPrimeWritten, c.written);
    EXPECT_DOUBLE_EQ(engine.results().premiumHours, c.hours);
}

INSTANTIATE_TEST_SUITE_P(Variants, PremiumStored,
                         testing::ValuesIn(std::vector<StoreCase>{
                             {"conversion_none", CalcVariant::Conversion, "07:00", false, 0},
                             {"authorisation_none", CalcVariant::Authorisation, "07:00", true, 0},
                             {"editing_none", CalcVariant::Editing, "07:00", true, 0},
                             {"conversion_some", CalcVariant::Conversion, "09:30", true, 1.5},
                         }),
                         caseName<StoreCase>);

}  // namespace
