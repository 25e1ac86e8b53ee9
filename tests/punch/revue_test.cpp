// The worklist: each reason on a day that has it, and not on a day that does not.
#include <gtest/gtest.h>

#include "punch/revue.h"
#include "punchfixture.h"

using namespace chronodex;
using punch::RevueReason;

namespace {

const QDate kMonday(2026, 3, 2);
const QDate kToday(2026, 4, 1);

double hm(int h, int m) {
    return (h * 60 + m) / 1440.0;
}

// A test stores punches, converts them, may then correct a converted day by hand, and compares the
// worklist's reasons by date. The order counts, since editDay changes a row that the conversion
// has to have written.
class RevueTest : public PunchFixture {
protected:
    // Employee 7 (card 101) works one day a date from Monday on; the days are converted.
    void storeWeek(const QList<QList<double>>& days) {
        addModel(1, "JOUR");
        addCard(1, 7, 101, "JOUR");
        for (int d = 0; d < days.size(); ++d)
            for (double t : days[d])
                addPunch(1, 101, kMonday.addDays(d), t);
    }
    void convertWeek(int days) { ASSERT_TRUE(convert(1, kMonday, kMonday.addDays(days - 1), kToday)); }

    // The reasons of each date's line (none: no line), employee 7's or the cardless punches'.
    QMap<QDate, QList<RevueReason>> reasons(std::optional<double> limit = {}, int employee = 7) {
        punch::Revue revue(db);
        // The period is the whole week however few days were stored, so a date without punches
        // must not bring a line of its own.
        revue.setPeriod({.branch = 1, .firstDate = kMonday, .lastDate = kMonday.addDays(6)});
        if (limit)
            revue.setLongDayLimit(*limit);
        EXPECT_TRUE(revue.run()) << revue.lastError().toStdString();
        QMap<QDate, QList<RevueReason>> out;
        for (const punch::RevueLine& line : revue.lines())
            if (line.employee == employee)
                out[line.date] = line.reasons;
        return out;
    }
    void editDay(int day, Fields fields) { edit("punch.DB", {1, kMonday.addDays(day), 1, 7, 10}, fields); }
};

// An eight-hour day that gives no reason; set beside the day in question, it shows that the reason
// is not given to every day.
const QList<double> kPlainDay = {hm(8, 0), hm(16, 0)};

}  // namespace

TEST_F(RevueTest, MissingPunch) {
    // An odd number of punches leaves the last entry without an exit. The break is 10 minutes,
    // inside the 15 paid ones, so no lateness joins the reason.
    storeWeek({kPlainDay, {hm(8, 0), hm(12, 0), hm(12, 10)}});
    convertWeek(2);
    const auto r = reasons();
    EXPECT_FALSE(r.contains(kMonday));
    EXPECT_EQ(r.value(kMonday.addDays(1)), QList<RevueReason>{RevueReason::MissingPunch});
}

TEST_F(RevueTest, Lateness) {
    // A 25-minute break of which 15 minutes are paid: 10 minutes late back.
    storeWeek({kPlainDay, {hm(8, 0), hm(10, 0), hm(10, 25), hm(16, 0)}});
    convertWeek(2);
    const auto r = reasons();
    EXPECT_FALSE(r.contains(kMonday));
    EXPECT_EQ(r.value(kMonday.addDays(1)), QList<RevueReason>{RevueReason::Lateness});
}

TEST_F(RevueTest, DayLongerThanTheLimit) {
    // From 6:00 to 20:00 is 14 hours: over the record's 10.0, but not over the caller's 14.0, so a
    // day equal to the limit is accepted.
    storeWeek({kPlainDay, {hm(6, 0), hm(20, 0)}});
    convertWeek(2);
    EXPECT_TRUE(reasons().isEmpty()) << "without a limit no day is too long";
    append("System.db", {{"Lang_id", "FR"}, {"Hrs_max", 10.0}});
    const auto r = reasons();
    EXPECT_FALSE(r.contains(kMonday));
    EXPECT_EQ(r.value(kMonday.addDays(1)), QList<RevueReason>{RevueReason::LongDay});
    EXPECT_TRUE(reasons(14.0).isEmpty()) << "a limit set by the caller goes before the system record's";
}

TEST_F(RevueTest, ImportedPunchMarkedE) {
    storeWeek({kPlainDay});
    addPunch(1, 999, kMonday.addDays(1), hm(8, 0));  // no card: the conversion marks it "E"
    convertWeek(2);
    EXPECT_FALSE(reasons().contains(kMonday));
    // Employee 0 picks the line of the punches that have no card.
    const auto cardless = reasons({}, 0);
    EXPECT_FALSE(cardless.contains(kMonday));
    EXPECT_EQ(cardless.value(kMonday.addDays(1)), QList<RevueReason>{RevueReason::RejectedPunch});
}

TEST_F(RevueTest, HandCorrectionThatAReconversionWouldReplace) {
    storeWeek({kPlainDay, kPlainDay, kPlainDay});
    convertWeek(3);
    // One day gets a later end, the other extra minutes: either change is enough to count as a
    // correction.
    editDay(1, {{"Fin_jour", hm(17, 0)}});
    editDay(2, {{"Min_extra", 15}});
    const auto r = reasons();
    EXPECT_FALSE(r.contains(kMonday));
    EXPECT_EQ(r.value(kMonday.addDays(1)), QList<RevueReason>{RevueReason::HandCorrection});
    EXPECT_EQ(r.value(kMonday.addDays(2)), QList<RevueReason>{RevueReason::HandCorrection});
}

TEST_F(RevueTest, OneLineADayWithEveryReason) {
    storeWeek({{hm(8, 0), hm(12, 0), hm(12, 30)}});
    convertWeek(1);
    editDay(0, {{"Min_extra", 15}});
    // The break of 30 minutes is 15 over the paid ones, hence the lateness. The lists compare in
    // order, so the sequence of the reasons is checked too.
    EXPECT_EQ(
        reasons(),
        (QMap<QDate, QList<RevueReason>>{
            {kMonday, {RevueReason::MissingPunch, RevueReason::Lateness, RevueReason::HandCorrection}}}));
}
