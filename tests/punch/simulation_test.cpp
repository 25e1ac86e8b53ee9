// The preview of a model's edited rules on the stored punch days of a period.
#include <gtest/gtest.h>

#include "db/catalogue.h"
#include "punch/simulation.h"
#include "punchfixture.h"

using namespace chronodex;
using db::Value;

namespace {

const QDate kMonday(2026, 3, 2);
const QDate kToday(2026, 4, 1);

struct Punches {
    QList<double> times;
    double before;  // worked hours with the stored model
    double after;   // with the edited one
};

using FieldList = std::vector<std::pair<const char*, Value>>;

struct RuleCase {
    const char* name;
    FieldList model;      // over the fixture's model
    FieldList edit;       // the change tried
    QList<Punches> days;  // one work date each, from Monday on
};

double hm(int h, int m) {
    return (h * 60 + m) / 1440.0;
}

class SimulationTest : public PunchFixture {
protected:
    // The stored model's row with `fields` changed, as the model window's edit buffer holds it.
    QList<Value> editedModel(int branch, const char* code, const FieldList& fields) {
        db::Table model(db, "Model.DB");
        EXPECT_FALSE(model.open());
        EXPECT_TRUE(model.findKey({branch, QString::fromLatin1(code)}));
        QList<Value> values = model.currentRow().values;
        for (const auto& [name, value] : fields)
            values[model.def().fieldIndex(QString::fromLatin1(name))] = value;
        return values;
    }

    // Every row of every table, to tell whether anything was written.
    QList<QList<db::Row>> dump() {
        QList<QList<db::Row>> all;
        for (const char* t :
             {"System.db", "Card.DB", "Model.DB", "Import.DB", "punch.DB", "Retard.DB", "Hrsdept.DB"})
            all << rows(t);
        return all;
    }

    void storeDays(const QList<Punches>& days) {
        for (int d = 0; d < days.size(); ++d)
            for (double t : days[d].times)
                addPunch(1, 101, kMonday.addDays(d), t);
        ASSERT_TRUE(convert(1, kMonday, kMonday.addDays(int(days.size()) - 1), kToday));
    }
};

class RuleChangeTest : public SimulationTest, public ::testing::WithParamInterface<RuleCase> {};

}  // namespace

// A change moves the days it should, by the hours worked out by hand, and no other.
TEST_P(RuleChangeTest, MovesExactlyTheDaysItShould) {
    const RuleCase& c = GetParam();
    addModel(1, "JOUR");
    for (const auto& [name, value] : c.model)
        edit("Model.DB", {1, QStringLiteral("JOUR")}, {{name, value}});
    addCard(1, 7, 101, "JOUR");
    storeDays(c.days);

    punch::Simulation simulation(db);
    simulation.setEditedModel(editedModel(1, "JOUR", c.edit));
    simulation.setPeriod(kMonday, kMonday.addDays(int(c.days.size()) - 1));
    ASSERT_TRUE(simulation.run()) << simulation.lastError().toStdString();
    ASSERT_EQ(simulation.lines().size(), 1);
    const punch::SimulationLine& line = simulation.lines().first();
    EXPECT_EQ(line.employee, 7);
    EXPECT_EQ(line.before.days, c.days.size());

    QList<QDate> expectedChanged;
    double before = 0, after = 0;
    for (int d = 0; d < c.days.size(); ++d) {
        before += c.days[d].before;
        after += c.days[d].after;
        if (std::abs(c.days[d].before - c.days[d].after) > 1e-9)
            expectedChanged << kMonday.addDays(d);
    }
    QList<QDate> changed;
    for (const punch::SimulationDay& day : line.changedDays) {
        changed << day.date;
        const Punches& p = c.days[int(kMonday.daysTo(day.date))];
        EXPECT_NEAR(day.before.workedHours, p.before, 1e-6) << day.date.toString().toStdString();
        EXPECT_NEAR(day.after.workedHours, p.after, 1e-6) << day.date.toString().toStdString();
        const auto [why, whyAfter] = simulation.explain(day);
        EXPECT_FALSE(why.isEmpty());
        EXPECT_NE(why, whyAfter);
    }
    EXPECT_EQ(changed, expectedChanged);
    EXPECT_NEAR(line.before.workedHours, before, 1e-6);
    EXPECT_NEAR(line.after.workedHours, after, 1e-6);
    EXPECT_NEAR(simulation.totalAfter().workedHours, after, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Rules, RuleChangeTest,
                         ::testing::Values(
                             // Quarter rounding: 08:07 is past the 5-minute tolerance and starts at 08:15
                             // with the 15-minute penalty; without rounding it starts when punched. 08:00 and
                             // 08:03 (kept as punched within the unpaid tolerance) start the same either way.
                             RuleCase{"RoundingQuarterToNone",
                                      {},
                                      {{"Deb_arrond", "N"}},
                                      {{{hm(8, 7), hm(16, 0)}, 7.75, 7 + 53 / 60.0},
                                       {{hm(8, 0), hm(16, 0)}, 8.0, 8.0},
                                       {{hm(8, 3), hm(16, 0)}, 7 + 57 / 60.0, 7 + 57 / 60.0}}},
                             // A paid start tolerance of 5 minutes widened to 10: 08:07 now counts from
                             // 08:00; 08:03 was within both, 08:12 is past both.
                             RuleCase{"PaidToleranceFiveToTen",
                                      {{"CPs_deb", true}},
                                      {{"Thresh_deb", 10}},
                                      {{{hm(8, 7), hm(16, 0)}, 7.75, 8.0},
                                       {{hm(8, 3), hm(16, 0)}, 8.0, 8.0},
                                       {{hm(8, 12), hm(16, 0)}, 7.75, 7.75}}},
                             // A paid break of 15 minutes made 20: a 20-minute break cost 5 minutes and now
                             // costs none; a 10-minute break was paid in full already.
                             RuleCase{"PaidBreakFifteenToTwenty",
                                      {},
                                      {{"Min_pause", 20}},
                                      {{{hm(8, 0), hm(10, 0), hm(10, 20), hm(16, 0)}, 7 + 55 / 60.0, 8.0},
                                       {{hm(8, 0), hm(10, 0), hm(10, 10), hm(16, 0)}, 8.0, 8.0}}}),
                         [](const ::testing::TestParamInfo<RuleCase>& info) {
                             return std::string(info.param.name);
                         });

// With the model as stored, "before" is what the conversion stored, and nothing changes.
TEST_F(SimulationTest, BeforeIsTheStoredDaysForAnUnchangedModel) {
    addModel(1, "JOUR", {{"Lun_deb", hm(15, 0)}, {"Lun_fin", hm(18, 0)}, {"Lun_prm", 1.0}});
    append("Card.DB", {{"Num_succ", 1},
                       {"Num_emp", 7},
                       {"Num_car", 101},
                       {"Succ_rsp", 1},
                       {"Model", "JOUR"},
                       {"Num_dep", 10},
                       {"Cprime", true}});
    storeDays({{{hm(8, 40), hm(12, 0), hm(12, 45), hm(17, 10)}, 0, 0},
               {{hm(7, 58), hm(10, 0), hm(10, 25), hm(16, 2)}, 0, 0},
               {{hm(8, 0), hm(11, 0), hm(11, 5)}, 0, 0}});

    punch::Simulation simulation(db);
    simulation.setEditedModel(editedModel(1, "JOUR", {}));
    simulation.setPeriod(kMonday, kMonday.addDays(2));
    ASSERT_TRUE(simulation.run()) << simulation.lastError().toStdString();
    ASSERT_EQ(simulation.lines().size(), 1);
    const punch::SimulationLine& line = simulation.lines().first();

    double worked = 0, premium = 0;
    for (const db::Row& r : rows("punch.DB")) {
        worked += field(r, "punch.DB", "Hrs_trav").toDouble();
        premium += field(r, "punch.DB", "Hrs_prime").toDouble();
    }
    int lateness = 0;
    for (const db::Row& r : rows("Retard.DB"))
        lateness +=
            int(field(r, "Retard.DB", "Min_retard").toInt() + field(r, "Retard.DB", "Ent_retard").toInt());
    EXPECT_EQ(line.before.days, 3);
    EXPECT_NEAR(line.before.workedHours, worked, 1e-9);
    EXPECT_NEAR(line.before.premiumHours, premium, 1e-9);
    EXPECT_GT(premium, 0);
    EXPECT_EQ(line.before.latenessMinutes, lateness);
    EXPECT_GT(lateness, 0);
    EXPECT_EQ(line.after, line.before);
    EXPECT_TRUE(line.changedDays.isEmpty());
}

TEST_F(SimulationTest, WritesNothing) {
    addModel(1, "JOUR");
    addCard(1, 7, 101, "JOUR");
    storeDays({{{hm(8, 7), hm(16, 0)}, 0, 0}, {{hm(8, 40), hm(16, 0)}, 0, 0}});
    const QList<QList<db::Row>> before = dump();

    punch::Simulation simulation(db);
    simulation.setEditedModel(editedModel(1, "JOUR", {{"Deb_arrond", "N"}, {"Thresh_deb", 30}}));
    simulation.setPeriod(kMonday, kMonday.addDays(1));
    ASSERT_TRUE(simulation.run());
    ASSERT_GT(simulation.changedDays(), 0);
    for (const punch::SimulationDay& day : simulation.lines().first().changedDays)
        (void)simulation.explain(day);

    const QList<QList<db::Row>> after = dump();
    ASSERT_EQ(after.size(), before.size());
    for (int t = 0; t < before.size(); ++t) {
        ASSERT_EQ(after[t].size(), before[t].size()) << t;
        for (int r = 0; r < before[t].size(); ++r)
            EXPECT_EQ(after[t][r].values, before[t][r].values) << t << " " << r;
    }
}

TEST_F(SimulationTest, RefusesAModelThatIsNotStored) {
    addModel(1, "JOUR");
    QList<Value> values = editedModel(1, "JOUR", {});
    const db::TableDef* def = nullptr;
    ASSERT_FALSE(db::Database::tableDef(QStringLiteral("Model.DB"), &def));
    values[def->fieldIndex(QStringLiteral("Model"))] = QStringLiteral("SOIR");
    punch::Simulation simulation(db);
    simulation.setEditedModel(values);
    simulation.setPeriod(kMonday, kMonday);
    EXPECT_FALSE(simulation.run());
    EXPECT_TRUE(simulation.lastError().contains("SOIR")) << simulation.lastError().toStdString();
}
