/*
 * Checks the texts that explain how a punch day's figures came about, on one worked day with a
 * late start and one long break. SetUp fills the model and the day and has the engine evaluate
 * them; each test then asks explainPunchValue for one figure and compares its title, rule, values
 * used or full text. The explanation takes the same engine, day, model and card as the evaluation,
 * so a test that changes the rules must evaluate again first.
 */
#include <gtest/gtest.h>

#include "punch/punchexplanation.h"

using namespace chronodex::calc;

using namespace chronodex::punch;

namespace {

double hm(int h, int m) {
    // A time is a fraction of a day: 8:07 is 487 minutes, so 487 / 1440.
    return (h * 60 + m) / 1440.0;
}

}  // namespace

// The worked example of the start rules: 8:07 goes to 8:15, and the hours follow.
class ExplanationTest : public ::testing::Test {
protected:
    void SetUp() override {
        model.Thresh_deb = 5;
        model.Au_deb = 15;
        model.Thresh_fin = 3;
        model.Thresh_fin2 = 5;
        model.Min_pause = 15;
        model.M3 = 30;
        model.M6 = 45;
        model.Din30 = 30;
        model.Din60 = 60;
        day.Date_trav = QDate(2026, 11, 3);
        day.Deb_arrond = QStringLiteral("Q");
        day.Fin_arrond = QStringLiteral("Q");
        day.Deb_jour = hm(8, 7);
        // Twenty minutes away, of which Min_pause covers 15: the other 5 are unpaid, so the return
        // counts from 10:05.
        day.Out1 = hm(10, 0);
        day.In1 = hm(10, 20);
        day.Fin_jour = hm(16, 0);
        engine.evaluate(day, &model, &card);
    }
    PunchDayEngine engine{CalcVariant::Editing};
    PunchDayRecord day;
    ModelRecord model;
    CardRecord card;
};

TEST_F(ExplanationTest, WorkedHoursAddUpFromTheRoundedDayLessTheUnpaidMinutes) {
    const QString text = explainPunchValue(engine, day, &model, &card, PunchWhy::WorkedHours).text();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Hres travaillées : 7.67"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("De 08:15 à 16:00 : 7:45"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Absence 1 de 10:00 à 10:20 : non payé 5 min")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Total du jour : 7:40 = 7.67 h"))) << text.toStdString();
}

TEST_F(ExplanationTest, TheAdjustedReturnNamesItsRuleAndTheBreakSettings) {
    const PunchExplanation x = explainPunchValue(engine, day, &model, &card, PunchWhy::AdjustedReturn, 1);
    EXPECT_EQ(x.title, QStringLiteral("Retour compté 1 : 10:05"));
    EXPECT_EQ(x.rule,
              QStringLiteral("règle 3.2 : pause sans pénalité : non payé les minutes au-delà de Min_pause"));
    EXPECT_TRUE(x.used.contains(QStringLiteral("Min. dans pause (Min_pause) : 15 min")));
}

TEST_F(ExplanationTest, EnglishWhenTheLanguageIsEnglish) {
    const PunchExplanation x = explainPunchValue(engine, day, &model, &card, PunchWhy::RoundedStart, 0, true);
    EXPECT_EQ(x.title, QStringLiteral("Rounded start: 08:15"));
    EXPECT_EQ(
        x.rule,
        QStringLiteral("mode \"Q\", rule 2: past Thresh_deb, before q: mark punched-start offset + Au_deb"));
    EXPECT_TRUE(x.text(true).contains(QStringLiteral("Values used:")));
}

TEST_F(ExplanationTest, PremiumHoursShowTheWindowOfTheWeekday) {
    card.Cprime = true;
    model.Mar_deb = hm(10, 0);
    model.Mar_fin = hm(12, 0);
    model.Mar_prm = 1;
    // SetUp evaluated the day before the premium fields were set, so its hours have to be worked
    // out anew.
    engine.evaluate(day, &model, &card);
    const QString text = explainPunchValue(engine, day, &model, &card, PunchWhy::PremiumHours).text();
    EXPECT_TRUE(text.contains(QStringLiteral("Plage de prime du jour : 10:00 – 12:00")))
        << text.toStdString();
    // The window holds 2 hours; the 5 unpaid minutes of the break fall inside it, leaving 1:55 or
    // 1.92 h.
    EXPECT_TRUE(text.startsWith(QStringLiteral("Hres prime : 1.92"))) << text.toStdString();
}
