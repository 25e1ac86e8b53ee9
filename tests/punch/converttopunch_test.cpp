/*
 * Fills a small store with a model, cards and imported punches, converts a period and checks the
 * punch days, tardiness records, department hours and marks that come out. Tests go through the
 * fixture's convert(), whose counts are then read from members such as lastRejected, or build a
 * ConvertToPunch themselves when they need a progress callback or counters such as
 * datesConverted(). In that second case the period, the current date and the callback are set
 * before Convert(), and the counters are read after it. The last suite runs on both kinds of store
 * and compares a short period with one of nearly ten thousand years.
 */
#include "punchfixture.h"

using namespace chronodex;
using db::Condition;

namespace {

// A real Monday. The tests count their dates from it with addDays, so moving it shifts most of
// them, but the dates written out in full (the 10th and 11th of March, the February results) would
// stay where they are.
const QDate kMonday(2026, 3, 9);

// Starting point shared by the tests: branch 1 with the model JOUR and two employees, 101 with
// card 5001 and 102 with card 5002. Tests that need another model setting edit the JOUR row before
// they convert.
class ConversionTest : public PunchFixture {
protected:
    void SetUp() override {
        PunchFixture::SetUp();
        // A skip in the base SetUp only returns from that function, so without this check the
        // lines below would go on to use a store that was not set up.
        if (IsSkipped())
            return;
        addModel(1, "JOUR");
        addCard(1, 101, 5001, "JOUR");
        addCard(1, 102, 5002, "JOUR");
    }
    // Times are fractions of a day, so one minute is 1/1440. A blank field is not told apart from
    // midnight here; use blank() for that.
    double timeOf(const db::Row& day, const char* name) { return field(day, "punch.DB", name).toDouble(); }
    bool blank(const db::Row& day, const char* name) { return field(day, "punch.DB", name).isBlank(); }
};

// The fourth argument of convert() is the current date. Here it is the last date of the period, so
// Monday and Tuesday get a punch day and Wednesday, though inside the period and with a full pair
// of punches, gets none.
TEST_F(ConversionTest, TodayAndLaterAreNeverConverted) {
    for (int d = 0; d < 3; ++d) {
        addPunch(1, 5001, kMonday.addDays(d), at(8, 0));
        addPunch(1, 5001, kMonday.addDays(d), at(16, 0));
    }
    ASSERT_TRUE(convert(1, kMonday, kMonday.addDays(2), kMonday.addDays(2)));
    EXPECT_TRUE(punchDay(1, kMonday, 101));
    EXPECT_TRUE(punchDay(1, kMonday.addDays(1), 101));
    EXPECT_FALSE(punchDay(1, kMonday.addDays(2), 101));
}

TEST_F(ConversionTest, NewDayHourSplitsTheWorkDates) {
    // With the new day at 5:00, a punch at 2:00 on the 11th belongs to the work date of the 10th,
    // while one at exactly 5:00 already opens the 11th: the limit itself counts as the new day.
    edit("Model.DB", {1, "JOUR"}, {{"Hrs_nou", at(5, 0)}});
    const QDate tenth(2026, 3, 10), eleventh(2026, 3, 11);
    addPunch(1, 5001, tenth, at(22, 0));
    addPunch(1, 5001, eleventh, at(2, 0));  // still the 10th
    addPunch(1, 5001, eleventh, at(5, 0));  // the 11th
    addPunch(1, 5001, eleventh, at(13, 0));
    ASSERT_TRUE(convert(1, tenth, eleventh, QDate(2026, 3, 20)));
    const std::optional<db::Row> night = punchDay(1, tenth, 101);
    ASSERT_TRUE(night);
    EXPECT_DOUBLE_EQ(timeOf(*night, "Deb_jour"), at(22, 0));
    // The end is stored as a plain time of day, so on a night that passes midnight Fin_jour (2:00)
    // is smaller than Deb_jour (22:00).
    EXPECT_DOUBLE_EQ(timeOf(*night, "Fin_jour"), at(2, 0));
    const std::optional<db::Row> day = punchDay(1, eleventh, 101);
    ASSERT_TRUE(day);
    EXPECT_DOUBLE_EQ(timeOf(*day, "Deb_jour"), at(5, 0));
    EXPECT_DOUBLE_EQ(timeOf(*day, "Fin_jour"), at(13, 0));
}

// One row of the table below: how many punches the day gets and whether the model has CFj_auto
// set, then what the written day must show. The values are given by position, so a new field
// belongs at the end or every row has to change.
struct PunchCountCase {
    const char* name;
    int punches;
    bool CFj_auto;
    int Pcn_manque;
    bool finJourBlank;
    bool hrsTravBlank;
};

class PunchCountTest : public ConversionTest, public testing::WithParamInterface<PunchCountCase> {};

TEST_P(PunchCountTest, WritesTheDayWithItsEndAndHours) {
    edit("Model.DB", {1, "JOUR"}, {{"CFj_auto", GetParam().CFj_auto}});
    // One punch an hour from 7:00, so fourteen of them end at 20:00. More than seventeen would run
    // past 23:00 and leave the date.
    for (int k = 0; k < GetParam().punches; ++k)
        addPunch(1, 5001, kMonday, at(7 + k, 0));
    ASSERT_TRUE(convert(1, kMonday, kMonday, kMonday.addDays(1)));
    const std::optional<db::Row> day = punchDay(1, kMonday, 101);
    ASSERT_TRUE(day);
    EXPECT_EQ(field(*day, "punch.DB", "Pcn_manque").toInt(), GetParam().Pcn_manque);
    EXPECT_EQ(blank(*day, "Fin_jour"), GetParam().finJourBlank);
    EXPECT_EQ(blank(*day, "Hrs_trav"), GetParam().hrsTravBlank);
    EXPECT_DOUBLE_EQ(timeOf(*day, "Deb_jour"), at(7, 0));
    // A conversion leaves these fields blank rather than zero, which is how other tests can
    // recognise a hand-corrected day by its Hrs_adj of 1.
    EXPECT_TRUE(blank(*day, "Min_extra") && blank(*day, "Ret_ent_man") && blank(*day, "Hrs_adj"));
    EXPECT_EQ(field(*day, "punch.DB", "Modele").toText(), "JOUR");
    EXPECT_EQ(field(*day, "punch.DB", "Num_car").toInt(), 5001);
    EXPECT_EQ(field(*day, "punch.DB", "Deb_arrond").toText(), "Q");
    // A day with a missing punch always has a tardiness record.
    const bool late = !rows("Retard.DB", Condition::eq("Num_emp", 101)).isEmpty();
    // Checked in one direction only: a complete day may still have a tardiness record for another
    // reason, so nothing is asserted when no punch is missing.
    if (GetParam().Pcn_manque) {
        EXPECT_TRUE(late);
    }
}

// An odd count means a missing punch. With three punches the end and the hours stay blank unless
// CFj_auto is set; then both are filled, but Pcn_manque remains 1. Fourteen punches still make a
// complete day.
INSTANTIATE_TEST_SUITE_P(
    Counts, PunchCountTest,
    testing::Values(PunchCountCase{"TwoPunchesCompleteDay", 2, false, 0, false, false},
                    PunchCountCase{"ThreePunchesNoAutoEnd", 3, false, 1, true, true},
                    PunchCountCase{"ThreePunchesAutoEnd", 3, true, 1, false, false},
                    PunchCountCase{"FourteenPunchesKeepTwelve", 14, false, 0, false, false}),
    [](const testing::TestParamInfo<PunchCountCase>& info) { return std::string(info.param.name); });

// The punches fill the day in order: 8:00 is the start, 12:00 the first exit and 12:30 the return
// In1. No punch is left for the end, so CFj_auto gives Fin_jour the same 12:30, and In1 keeps its
// value.
TEST_F(ConversionTest, ThreePunchesWithAutoEndCopyIn1IntoFinJour) {
    edit("Model.DB", {1, "JOUR"}, {{"CFj_auto", true}});
    for (double t : {at(8, 0), at(12, 0), at(12, 30)})
        addPunch(1, 5001, kMonday, t);
    ASSERT_TRUE(convert(1, kMonday, kMonday, kMonday.addDays(1)));
    const std::optional<db::Row> day = punchDay(1, kMonday, 101);
    ASSERT_TRUE(day);
    EXPECT_DOUBLE_EQ(timeOf(*day, "In1"), at(12, 30));
    EXPECT_DOUBLE_EQ(timeOf(*day, "Fin_jour"), at(12, 30));
}

// 8:00 to 16:00 gives 8.0 hours in the punch day, and the same 8.0 in a single record for
// department 10. Both ends are on the quarter and no punch is missing, so there is no tardiness
// record.
TEST_F(ConversionTest, QuarterDayGivesItsHoursAndADepartmentRecord) {
    addPunch(1, 5001, kMonday, at(8, 0));
    addPunch(1, 5001, kMonday, at(16, 0));
    ASSERT_TRUE(convert(1, kMonday, kMonday, kMonday.addDays(1)));
    const std::optional<db::Row> day = punchDay(1, kMonday, 101);
    ASSERT_TRUE(day);
    EXPECT_DOUBLE_EQ(field(*day, "punch.DB", "Hrs_trav").toDouble(), 8.0);
    EXPECT_TRUE(blank(*day, "Hrs_prime"));  // no premium: left blank by the conversion
    const QList<db::Row> hours = rows("Hrsdept.DB");
    ASSERT_EQ(hours.size(), 1);
    EXPECT_DOUBLE_EQ(field(hours[0], "Hrsdept.DB", "Num_hrs").toDouble(), 8.0);
    EXPECT_EQ(field(hours[0], "Hrsdept.DB", "Num_dept").toInt(), 10);
    EXPECT_TRUE(rows("Retard.DB").isEmpty());
}

TEST_F(ConversionTest, RunningTwiceGivesTheSameRecords) {
    for (int d = 0; d < 3; ++d)
        for (double t : {at(8, 7), at(12, 0), at(12, 50), at(16, 40)}) {
            addPunch(1, 5001, kMonday.addDays(d), t);
            // Shifts the second employee by one more minute each date (8:07, 8:08, 8:09), so that
            // the three dates do not carry identical punches.
            addPunch(1, 5002, kMonday.addDays(d), t + d / 1440.0);
        }
    addPunch(1, 5002, kMonday.addDays(1), at(17, 0));  // a missing punch
    ASSERT_TRUE(convert(1, kMonday, kMonday.addDays(2), kMonday.addDays(5)));
    // Only the values are compared, since a second run replaces the records and their row ids may
    // differ. The order of the rows counts, because the lists are compared element by element.
    const auto snapshot = [&] {
        QList<QList<db::Value>> all;
        for (const char* table : {"punch.DB", "Retard.DB", "Hrsdept.DB"})
            for (const db::Row& r : rows(table))
                all << r.values;
        return all;
    };
    const QList<QList<db::Value>> first = snapshot();
    // Two employees on three dates. This and the next check keep the comparison from passing on
    // empty tables.
    EXPECT_EQ(rows("punch.DB").size(), 6);
    EXPECT_FALSE(rows("Retard.DB").isEmpty());
    ASSERT_TRUE(convert(1, kMonday, kMonday.addDays(2), kMonday.addDays(5)));
    EXPECT_EQ(snapshot(), first);
}

TEST_F(ConversionTest, EmployeeOutsideTheRangeKeepsItsDayAndItsFirstPunchIsMarked) {
    append("punch.DB", {{"Num_succ", 1},
                        {"Date_trav", kMonday},
                        {"Succ_rsp", 1},
                        {"Num_emp", 102},
                        {"Num_dep", 10},
                        {"Hrs_trav", 7.25},
                        {"Hrs_adj", 1}});
    for (double t : {at(8, 0), at(16, 0)}) {
        addPunch(1, 5001, kMonday, t);
        addPunch(1, 5002, kMonday, t);
    }
    // The range 100 to 101 leaves out employee 102, whose earlier day of 7.25 hours must survive
    // although the date is converted and 102 has punches on it.
    ASSERT_TRUE(convert(1, kMonday, kMonday, kMonday.addDays(1), 100, 101));
    const std::optional<db::Row> kept = punchDay(1, kMonday, 102);
    ASSERT_TRUE(kept);
    EXPECT_DOUBLE_EQ(field(*kept, "punch.DB", "Hrs_trav").toDouble(), 7.25);
    // Only the first punch of the excluded group gets the mark E, so the two punches count as one
    // rejection. The group itself is still counted, which makes lastGroups 2.
    EXPECT_EQ(marks(5002), (QStringList{"E", ""}));
    EXPECT_EQ(marks(5001), (QStringList{"", ""}));
    EXPECT_EQ(lastGroups, 2);
    EXPECT_EQ(lastRejected, 1);
}

TEST_F(ConversionTest, PunchOfAnUnknownCardIsMarkedOnEveryRun) {
    addPunch(1, 9999, kMonday, at(8, 0));
    addPunch(1, 5001, kMonday, at(8, 0));
    addPunch(1, 5001, kMonday, at(16, 0));
    ASSERT_TRUE(convert(1, kMonday, kMonday, kMonday.addDays(1)));
    EXPECT_EQ(marks(9999), QStringList{"E"});
    // One rejection, as only one date is converted. In a longer period the same punch would also
    // be read for the date before and count twice, as the last suite shows.
    EXPECT_EQ(lastRejected, 1);
    EXPECT_EQ(lastDays, 1);
    ASSERT_TRUE(convert(1, kMonday, kMonday, kMonday.addDays(1)));
    // The mark E left by the first run does not hide the punch from the second, which rejects it
    // again.
    EXPECT_EQ(lastRejected, 1);
}

// Cards 5001 and 6001 both belong to employee 101, and the date gets a single punch day. It keeps
// the number of card 5001, and the punch of 6001 is marked instead of being merged into it.
TEST_F(ConversionTest, SecondCardOfTheSameEmployeeMakesNoSecondDay) {
    addCard(1, 101, 6001, "JOUR");
    addPunch(1, 5001, kMonday, at(8, 0));
    addPunch(1, 5001, kMonday, at(16, 0));
    addPunch(1, 6001, kMonday, at(9, 0));
    ASSERT_TRUE(convert(1, kMonday, kMonday, kMonday.addDays(1)));
    EXPECT_EQ(rows("punch.DB").size(), 1);
    EXPECT_EQ(field(*punchDay(1, kMonday, 101), "punch.DB", "Num_car").toInt(), 5001);
    EXPECT_EQ(marks(6001), QStringList{"E"});
}

// NONE names no stored model. The day is written all the same and keeps that name, but its
// rounding code is blank, where a day calculated with JOUR has Q.
TEST_F(ConversionTest, CardWithoutModelIsCalculatedWithAModelOfZeros) {
    addCard(1, 103, 5003, "NONE");
    addPunch(1, 5003, kMonday, at(8, 0));
    addPunch(1, 5003, kMonday, at(16, 0));
    ASSERT_TRUE(convert(1, kMonday, kMonday, kMonday.addDays(1)));
    const std::optional<db::Row> day = punchDay(1, kMonday, 103);
    ASSERT_TRUE(day);
    EXPECT_EQ(field(*day, "punch.DB", "Modele").toText(), "NONE");
    EXPECT_TRUE(field(*day, "punch.DB", "Deb_arrond").isBlank());
}

TEST_F(ConversionTest, OtherBranchesAndDatesAreUntouched) {
    addModel(2, "JOUR");
    // The same card number as in branch 1, so a conversion that looked at the card without the
    // branch would pick up or mark this punch.
    addCard(2, 201, 5001, "JOUR");
    append("punch.DB",
           {{"Num_succ", 2}, {"Date_trav", kMonday}, {"Succ_rsp", 2}, {"Num_emp", 201}, {"Num_dep", 10}});
    append("punch.DB", {{"Num_succ", 1},
                        {"Date_trav", kMonday.addDays(1)},
                        {"Succ_rsp", 1},
                        {"Num_emp", 101},
                        {"Num_dep", 10}});
    append("Retard.DB", {{"Num_succ", 2}, {"Num_emp", 201}, {"Date_ret", kMonday}});
    addPunch(2, 5001, kMonday, at(8, 0));
    ASSERT_TRUE(convert(1, kMonday, kMonday, kMonday.addDays(5)));
    // Branch 1 has no punch in the period, so nothing is added, and neither old day falls to the
    // deletion: one is of branch 2, the other is dated a day after the period.
    EXPECT_EQ(rows("punch.DB").size(), 2);
    EXPECT_EQ(rows("Retard.DB").size(), 1);
    EXPECT_EQ(marks(5001), QStringList{""});
}

TEST_F(ConversionTest, CancelledRunLeavesTheDateUnderWayAsItWas) {
    for (int d = 0; d < 3; ++d)
        for (int card : {5001, 5002})
            for (double t : {at(8, 0), at(16, 0)})
                addPunch(1, card, kMonday.addDays(d), t);
    // Hand-corrected days of the last two dates, which a finished date would replace.
    for (int d = 1; d < 3; ++d)
        append("punch.DB", {{"Num_succ", 1},
                            {"Date_trav", kMonday.addDays(d)},
                            {"Succ_rsp", 1},
                            {"Num_emp", 101},
                            {"Num_dep", 10},
                            {"Hrs_trav", 1.5},
                            {"Hrs_adj", 1}});
    punch::ConvertToPunch conversion(db);
    conversion.setPeriod({.branch = 1,
                          .firstDate = kMonday,
                          .lastDate = kMonday.addDays(2),
                          .firstEmployee = 0,
                          .lastEmployee = 999999});
    conversion.setToday(kMonday.addDays(9));
    // Returning false stops the run. It happens once the first punch day of the second date is
    // reported, when that date is partly converted and the third has not been reached.
    conversion.setProgress(
        [](const QDate& date, int days) { return !(date == kMonday.addDays(1) && days == 1); });
    EXPECT_FALSE(conversion.Convert());
    EXPECT_TRUE(conversion.cancelled());
    EXPECT_EQ(conversion.datesConverted(), 1);
    // Two days for the finished Monday. The one already reported for Tuesday is not counted, since
    // it was undone with its date.
    EXPECT_EQ(conversion.punchDaysWritten(), 2);
    EXPECT_EQ(rows("punch.DB", Condition::eq("Date_trav", kMonday)).size(), 2);
    for (int d = 1; d < 3; ++d) {
        const QList<db::Row> days = rows("punch.DB", Condition::eq("Date_trav", kMonday.addDays(d)));
        ASSERT_EQ(days.size(), 1);
        // The value 1 shows that this is the hand-corrected row itself and not a converted day,
        // whose Hrs_adj would be blank.
        EXPECT_EQ(field(days[0], "punch.DB", "Hrs_adj").toInt(), 1);
    }
}

}  // namespace

namespace {

// The counters of one run, compared as a whole. They are all int and filled by position in run()
// and in the test, so a change of order here would go unnoticed by the compiler.
struct RunCounts {
    int groups, rejected, punchDays, punchesRead, dates;
    bool operator==(const RunCounts&) const = default;
};

class ConversionOverAHugePeriod : public ConversionTest, public testing::WithParamInterface<StoreKind> {
protected:
    StoreKind storeKind() const override { return GetParam(); }
    // Imported punches on some dates, one of a card that does not exist on the day after another
    // date's, and results on dates without any imported punch: a punch day, a tardiness record and
    // a department-hours record in the employee range, which a conversion clears, and one outside
    // the range and one of another branch, which it keeps.
    void fill() {
        // Empties the tables first, so that a second call in the same test brings back the exact
        // starting data, without the first run's results and marks.
        for (const char* table : {"Import.DB", "punch.DB", "Retard.DB", "Hrsdept.DB"}) {
            db::Table t(db, table);
            ASSERT_FALSE(t.open());
            ASSERT_FALSE(t.emptyTable());
        }
        for (QDate d : {kMonday, kMonday.addDays(1), kMonday.addDays(3)}) {
            addPunch(1, 5001, d, at(8, 0));
            addPunch(1, 5001, d, at(16, 0));
            // A single punch, so employee 102 has a missing punch on these dates and the run also
            // writes tardiness records.
            addPunch(1, 5002, d, at(9, 0));
        }
        addPunch(1, 9999, kMonday.addDays(4), at(7, 0));
        addPunch(2, 5001, kMonday.addDays(2), at(8, 0));
        addPunch(1, 5001, kMonday.addDays(2), at(8, 0), "A");
        append("punch.DB", {{"Num_succ", 1},
                            {"Date_trav", QDate(2026, 2, 2)},
                            {"Succ_rsp", 1},
                            {"Num_emp", 101},
                            {"Num_dep", 10},
                            {"Hrs_trav", 8.0}});
        append("punch.DB", {{"Num_succ", 1},
                            {"Date_trav", QDate(2026, 2, 3)},
                            {"Succ_rsp", 1},
                            {"Num_emp", 500},
                            {"Num_dep", 10},
                            {"Hrs_trav", 7.0}});
        append("punch.DB", {{"Num_succ", 2},
                            {"Date_trav", QDate(2026, 2, 4)},
                            {"Succ_rsp", 2},
                            {"Num_emp", 101},
                            {"Num_dep", 10},
                            {"Hrs_trav", 6.0}});
        append("Retard.DB",
               {{"Num_succ", 1}, {"Num_emp", 102}, {"Date_ret", QDate(2026, 2, 10)}, {"Min_retard", 5}});
        append("Hrsdept.DB", {{"Num_succ", 1},
                              {"Date_per", QDate(2026, 2, 15)},
                              {"Num_dept", 10},
                              {"Num_emp", 101},
                              {"Num_hrs", 8.0}});
    }
    // The current date is fixed at 20 March 2026, which caps any period at the 19th, however late
    // its last date is.
    RunCounts run(QDate from, QDate to) {
        punch::ConvertToPunch conversion(db);
        conversion.setPeriod(
            {.branch = 1, .firstDate = from, .lastDate = to, .firstEmployee = 100, .lastEmployee = 199});
        conversion.setToday(QDate(2026, 3, 20));
        EXPECT_TRUE(conversion.Convert()) << conversion.lastError().toStdString();
        return {conversion.groupsStarted(), conversion.rejected(), conversion.punchDaysWritten(),
                conversion.punchesRead(), conversion.datesConverted()};
    }
    // Every stored value of the tables a conversion writes, without the row ids.
    QList<QList<db::Value>> stored() {
        QList<QList<db::Value>> out;
        for (const char* table : {"Import.DB", "punch.DB", "Retard.DB", "Hrsdept.DB"})
            for (const db::Row& row : rows(table))
                out << row.values;
        return out;
    }
};

// The conversion passes over the dates that hold nothing, so a period of centuries takes what its
// data takes; what it writes and counts is what a conversion of the dates that hold data writes
// and counts, with every date passed over counted as converted.
TEST_P(ConversionOverAHugePeriod, GivesWhatTheExactPeriodGives) {
    fill();
    // From 1 February to 14 March: 42 dates, wide enough to take in the February results that have
    // no imported punch.
    const QDate first(2026, 2, 1), last = kMonday.addDays(5);
    const RunCounts exact = run(first, last);
    const QList<QList<db::Value>> exactStored = stored();
    EXPECT_EQ(exact.dates, first.daysTo(last) + 1);
    EXPECT_EQ(exact.rejected, 2) << "the unknown card's punch is read for its date and the date before";
    EXPECT_TRUE(rows("punch.DB", Condition::eq("Date_trav", QDate(2026, 2, 2))).isEmpty());
    EXPECT_TRUE(rows("Retard.DB", Condition::eq("Date_ret", QDate(2026, 2, 10))).isEmpty());
    EXPECT_TRUE(rows("Hrsdept.DB", Condition::eq("Date_per", QDate(2026, 2, 15))).isEmpty());
    EXPECT_EQ(rows("punch.DB", Condition::eq("Date_trav", QDate(2026, 2, 3))).size(), 1)
        << "outside the range";
    EXPECT_EQ(rows("punch.DB", Condition::eq("Date_trav", QDate(2026, 2, 4))).size(), 1) << "another branch";

    // The first run cleared old results and marked punches, so the data is laid again; otherwise
    // the second run would start from different tables.
    fill();
    const RunCounts huge = run(QDate(1, 1, 1), QDate(9999, 12, 31));
    EXPECT_EQ(stored(), exactStored);
    // The number of dates is the one counter that must differ between the two periods, so the
    // exact run's value stands in for it and the other four are compared.
    EXPECT_EQ((RunCounts{huge.groups, huge.rejected, huge.punchDays, huge.punchesRead, exact.dates}), exact);
    // Up to the day before "today", every calendar date counts.
    EXPECT_EQ(huge.dates, QDate(1, 1, 1).daysTo(QDate(2026, 3, 19)) + 1);
}

INSTANTIATE_TEST_SUITE_P(Stores, ConversionOverAHugePeriod,
                         testing::Values(StoreKind::Embedded, StoreKind::Server),
                         [](const testing::TestParamInfo<StoreKind>& info) {
                             return std::string(storeKindName(info.param));
                         });

}  // namespace
