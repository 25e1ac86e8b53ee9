/*
 * Checks the two records that follow from a calculated day: one for tardiness and one for
 * department hours. Tests start from plainDay and plainModel, change a few fields, run evaluate
 * and then ask the engine for the record. Both come back as optionals, empty when there is nothing
 * to write. One test skips evaluate and passes lateness values straight to the static
 * tardinessRecordFor.
 */
#include <gtest/gtest.h>

#include "calc/punchdayengine.h"
#include "calctesthelpers.h"

using namespace chronodex::calc;

namespace {

// An on-time day of 8 hours without breaks. The identifying numbers all differ, so a value copied
// into the wrong field shows up.
PunchDayRecord plainDay() {
    PunchDayRecord day;
    day.Num_succ = 2;
    day.Date_trav = QDate(2024, 3, 4);
    day.Succ_rsp = 5;
    day.Num_emp = 117;
    day.Num_dep = 30;
    day.Deb_arrond = "D";
    day.Fin_arrond = "Q";
    day.Deb_jour = at("08:00");
    day.Fin_jour = at("16:00");
    return day;
}

// Puts the limits where the rows need them: a start is late from 08:06, and a break from 16
// minutes. CCal_ret_ent has to be true, or entry lateness would stay 0.
ModelRecord plainModel() {
    ModelRecord model;
    model.Thresh_deb = 5;
    model.CCal_ret_ent = true;
    model.Min_pause = 15;
    model.M3 = 30;
    model.M6 = 45;
    return model;
}

const CardRecord kCard{false, "Marie", "Tremblay"};

TEST(TardinessRecord, CarriesTheDayCardAndLateness) {
    PunchDayRecord day = plainDay();
    day.Deb_jour = at("08:10");  // entry lateness 10
    day.Out1 = at("10:00");
    day.In1 = at("10:20");  // break lateness 5
    day.Out2 = at("14:00");
    day.In2 = at("14:22");  // break lateness 7
    const ModelRecord model = plainModel();
    PunchDayEngine engine;
    engine.evaluate(day, &model, &kCard);
    const std::optional<TardinessRecord> r = engine.tardinessRecord();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Num_succ, 2);
    EXPECT_EQ(r->Num_emp, 117);
    EXPECT_EQ(r->Succ_rsp, 5);
    EXPECT_EQ(r->Num_dep, 30);
    EXPECT_EQ(r->Date_ret, QDate(2024, 3, 4));
    // Sum of the break lateness alone, 5 + 7. The 10 minutes at entry are kept apart in Ent_retard
    // and are not counted in Num_retard either.
    EXPECT_EQ(r->Min_retard, 12);
    EXPECT_EQ(r->Num_retard, 2);
    EXPECT_EQ(r->Ent_retard, 10);
    EXPECT_EQ(r->Pcn_manque, 0);
    EXPECT_EQ(r->Prenom, "Marie");
    EXPECT_EQ(r->Nom, "Tremblay");
}

struct WhenCase {
    const char* name;
    const char* deb;
    int pcnManque;
    int length;  // minutes of the one break from 10:00
    bool written;
};

class TardinessWritten : public testing::TestWithParam<WhenCase> {};

TEST_P(TardinessWritten, OnLatenessOrAMissingPunch) {
    const WhenCase& c = GetParam();
    PunchDayRecord day = plainDay();
    day.Deb_jour = at(c.deb);
    day.Pcn_manque = c.pcnManque;
    day.Out1 = at("10:00");
    day.In1 = day.Out1 + c.length / 1440.0;
    const ModelRecord model = plainModel();
    PunchDayEngine engine;
    engine.evaluate(day, &model, &kCard);
    const std::optional<TardinessRecord> r = engine.tardinessRecord();
    ASSERT_EQ(r.has_value(), c.written);
    // The decision on department hours closes the trail whether or not a tardiness record is
    // written, so evaluate must not stop early on an on-time day.
    EXPECT_EQ(engine.trail().back().value, CalcValue::DeptHoursRecord);
}

// Each row after the first adds a single cause to the on-time day. A break of 15 is covered by the
// pause, while 16 leaves one late minute, which is enough.
INSTANTIATE_TEST_SUITE_P(Conditions, TardinessWritten,
                         testing::ValuesIn(std::vector<WhenCase>{
                             {"on_time", "08:00", 0, 15, false},
                             {"entry_lateness", "08:06", 0, 15, true},
                             {"late_break", "08:00", 0, 16, true},
                             {"missing_punch_only", "08:00", 1, 15, true},
                         }),
                         caseName<WhenCase>);

TEST(TardinessRecord, MissingPunchAloneWritesZeros) {
    PunchDayRecord day = plainDay();
    day.Pcn_manque = 1;
    const ModelRecord model = plainModel();
    PunchDayEngine engine;
    // Without a card the record is still produced, with the names left empty.
    engine.evaluate(day, &model, nullptr);
    const std::optional<TardinessRecord> r = engine.tardinessRecord();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Min_retard, 0);
    EXPECT_EQ(r->Num_retard, 0);
    EXPECT_EQ(r->Ent_retard, 0);
    EXPECT_EQ(r->Pcn_manque, 1);
    EXPECT_TRUE(r->Prenom.isEmpty());
}

TEST(TardinessRecord, NegativeLatenessIsSummedButNotCounted) {
    PunchDayRecord day = plainDay();
    // The missing punch ensures that there is a record to inspect, whatever the lateness adds up
    // to.
    day.Pcn_manque = 1;
    const std::optional<TardinessRecord> r =
        PunchDayEngine::tardinessRecordFor(day, &kCard, 0, {5, -10, 0, 0, 0});
    ASSERT_TRUE(r);
    // 5 + -10 gives -5: the negative break lowers the sum, but only the 5 counts as a late break.
    EXPECT_EQ(r->Min_retard, -5);
    EXPECT_EQ(r->Num_retard, 1);
}

struct HoursCase {
    const char* name;
    CalcVariant variant;
    // 00:00 stands for a day without an end.
    const char* fin;
    bool written;
    double hours;
};

class DeptHours : public testing::TestWithParam<HoursCase> {};

TEST_P(DeptHours, WrittenForWorkedHoursAboveZero) {
    const HoursCase& c = GetParam();
    PunchDayRecord day = plainDay();
    day.Fin_jour = at(c.fin);
    const ModelRecord model = plainModel();
    PunchDayEngine engine(c.variant);
    engine.evaluate(day, &model, &kCard);
    const std::optional<DeptHoursRecord> r = engine.deptHoursRecord();
    ASSERT_EQ(r.has_value(), c.written);
    // Rows that expect no record are finished here; going on would dereference an empty optional.
    if (!r)
        return;
    EXPECT_EQ(r->Num_succ, 2);
    EXPECT_EQ(r->Date_per, QDate(2024, 3, 4));
    EXPECT_EQ(r->Num_dept, 30);
    EXPECT_EQ(r->Num_emp, 117);
    EXPECT_TRUE(r->Type.isEmpty());
    EXPECT_DOUBLE_EQ(r->Num_hrs, c.hours);
}

// An end equal to the start must come out as 0 hours, not 24, and so gives no record. With no end,
// the authorisation counts from 08:00 to midnight and stores 16 hours, while the conversion writes
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Variants, DeptHours,
    testing::ValuesIn(std::vector<HoursCase>{
        {"conversion", CalcVariant::Conversion, "16:00", true, 8.0},
        {"zero_hours", CalcVariant::Editing, "08:00", false, 0},
        // The conversion leaves Hrs_trav empty on a day without an end; the other callers store it.
        {"conversion_without_end", CalcVariant::Conversion, "00:00", false, 0},
        {"authorisation_without_end", CalcVariant::Authorisation, "00:00", true, 16.0},
    }),
    caseName<HoursCase>);

}  // namespace
