// How the conversion reads the imported punches must not show in what it writes: the order in
// which the punches were stored, and what it keeps from one date for the next, change nothing.
#include <QRandomGenerator>
#include <algorithm>
#include <vector>

#include "punchfixture.h"

using namespace chronodex;
using db::Condition;

namespace {

const QDate kMonday(2026, 3, 9);

// One imported punch of branch 1 as plain data, so that one list can be stored in several orders.
// The time is a fraction of a day, and a day of 4 is the Friday after the last converted date.
struct StoredPunch {
    int card;
    int day;  // from kMonday
    double time;
    int code = 0;
};

// What a run wrote, without the stores' row ids.
struct Written {
    // These rows are compared in the order in which rows() gives them, so a table whose records
    // come back in another order also counts as a difference.
    QList<QList<db::Value>> punchDays, tardiness, deptHours, imported;
    int groups = 0, rejected = 0, days = 0;
    // The defaulted comparison covers the three counters as well as the four tables.
    bool operator==(const Written&) const = default;
};

class ConversionReadsTest : public PunchFixture, public ::testing::WithParamInterface<StoreKind> {
protected:
    StoreKind storeKind() const override { return GetParam(); }
    void SetUp() override {
        PunchFixture::SetUp();
        // A skip or fatal failure in the base SetUp only leaves that function, so it has to be
        // tested here before any table is written.
        if (IsSkipped() || HasFatalFailure())
            return;
        addModel(1, "JOUR");
        addModel(1, "NUIT", {{"Hrs_nou", at(5, 0)}});
        addCard(1, 101, 5001, "JOUR");
        addCard(1, 102, 5002, "NUIT", 11);
        addCard(1, 103, 5003, "NONE", 12);  // no such model: takes the new-day hour before it
        addCard(1, 101, 5004, "JOUR");      // a second card of employee 101
        addCard(1, 104, 5005, "JOUR", 13);
    }

    // Four days of punches: day shifts, a night shift across the new-day hour, a card without
    // model, a second card of one employee, punches of an unknown card, two punches of one time
    // with two codes.
    static std::vector<StoredPunch> punches() {
        std::vector<StoredPunch> out;
        for (int d = 0; d < 4; ++d) {
            // The minutes move with the date, from 58 to 61 past seven for the start, so no two
            // dates hold the same values and a result carried over from another date would show.
            for (double t : {at(7, 58 + d), at(12, 0), at(12, 31), at(16, 29 + d)})
                out.push_back({5001, d, t});
            for (double t : {at(21, 55), at(23, 50)})
                out.push_back({5002, d, t});
            // These two times lie before the 5:00 new-day hour of NUIT and close the shift begun
            // on date d. For d = 3 they are stored on Friday, outside the converted period, yet
            // belong to Thursday.
            for (double t : {at(0, 30), at(4, 58)})
                out.push_back({5002, d + 1, t});
            // The work date of the 3:00 punch hangs on which new-day hour this card without a
            // model is given: with 5:00 it belongs to the date before.
            for (double t : {at(3, 0), at(9, 0), at(17, 0)})
                out.push_back({5003, d, t});
            out.push_back({5004, d, at(10, 0)});
            out.push_back({9999, d, at(8, 0)});
            out.push_back({5005, d, at(8, 15 - d * 7)});
            // This punch and the next differ in their code alone, so a sort by card and time
            // leaves them tied and the stored order could show through.
            out.push_back({5005, d, at(12, 0), 1});
            out.push_back({5005, d, at(12, 0), 2});
            out.push_back({5005, d, at(15, 0)});
        }
        return out;
    }

    void store(const std::vector<StoredPunch>& list) {
        for (const StoredPunch& p : list)
            addPunch(1, p.card, kMonday.addDays(p.day), p.time, "@", 0, p.code);
    }

    QList<QList<db::Value>> valuesOf(const char* table) {
        QList<QList<db::Value>> out;
        for (const db::Row& r : rows(table))
            out.append(r.values);
        return out;
    }

    // Converts Monday to Thursday and collects the result. The check inside is an EXPECT because a
    // fatal ASSERT cannot be used in a function that returns a value.
    Written convertAll() {
        Written w;
        EXPECT_TRUE(convert(1, kMonday, kMonday.addDays(3), kMonday.addDays(9)));
        // The last... members describe the latest convert() call only, so they are copied before
        // another run replaces them.
        w.groups = lastGroups;
        w.rejected = lastRejected;
        w.days = lastDays;
        w.punchDays = valuesOf("punch.DB");
        w.tardiness = valuesOf("Retard.DB");
        w.deptHours = valuesOf("Hrsdept.DB");
        w.imported = valuesOf("Import.DB");
        return w;
    }

    // A punch of card 5001 on Tuesday and a change of card 5005 (lunch paid).
    void writeBetweenDates(db::Database& writer, double time) {
        db::Table import(writer, "Import.DB");
        // Table calls return an error that tests true on failure, hence ASSERT_FALSE for success.
        ASSERT_FALSE(import.open());
        ASSERT_FALSE(import.append());
        const std::pair<const char*, db::Value> fields[] = {
            {"Num_succ", 1},      {"Card_id", 5001}, {"Date_trav", kMonday.addDays(1)},
            {"Punch_time", time}, {"Code_val", 0},   {"Id", "@"}};
        for (const auto& [name, value] : fields)
            ASSERT_FALSE(import.setValue(QString::fromLatin1(name), value));
        ASSERT_FALSE(import.post());
        setCardFlag(writer, true);
    }

    void setCardFlag(db::Database& writer, bool on) {
        db::Table card(writer, "Card.DB");
        ASSERT_FALSE(card.open());
        // Card 5005 is held by employee 104 alone, so the filter leaves one record and edit()
        // works on that one.
        ASSERT_FALSE(card.setFilter(Condition::eq("Num_car", 5005)));
        ASSERT_FALSE(card.edit());
        ASSERT_FALSE(card.setValue("CDin_30", on));
        ASSERT_FALSE(card.post());
    }

    void emptyResultsAndPunches() {
        // Import.DB is emptied too, because the conversion writes its reject marks there. Cards
        // and models stay.
        for (const char* name : {"Import.DB", "punch.DB", "Retard.DB", "Hrsdept.DB"}) {
            db::Table t(db, name);
            ASSERT_FALSE(t.open());
            ASSERT_FALSE(t.emptyTable());
        }
    }
};

TEST_P(ConversionReadsTest, StoredOrderOfThePunchesChangesNothing) {
    std::vector<StoredPunch> list = punches();
    store(list);
    const Written inOrder = convertAll();
    // Employees 101 to 104 get one day on each of four dates. The second card 5004 and the unknown
    // card 9999 add none.
    ASSERT_EQ(inOrder.days, 4 * 4);
    // Without a rejected punch the comparison would say nothing about the marks in Import.DB.
    ASSERT_GT(inOrder.rejected, 0);

    std::vector<std::vector<StoredPunch>> orders;
    orders.emplace_back(list.rbegin(), list.rend());
    // The fixed seed makes a failing order come back on the next run. Both shuffles draw from the
    // same generator, so the second continues the sequence instead of repeating the first.
    QRandomGenerator random(20260309);
    for (int n = 0; n < 2; ++n) {
        std::vector<StoredPunch> shuffled = list;
        std::shuffle(shuffled.begin(), shuffled.end(), random);
        orders.push_back(shuffled);
    }
    for (const std::vector<StoredPunch>& order : orders) {
        emptyResultsAndPunches();
        store(order);
        const Written again = convertAll();
        EXPECT_EQ(again.groups, inOrder.groups);
        EXPECT_EQ(again.rejected, inOrder.rejected);
        EXPECT_TRUE(again == inOrder) << "the punches stored in another order gave other records";
    }
}

// Between two dates another program (or this one) may import a punch of the next date or change
// a card: the next date is converted from the store as it then is, as a run of its own would.
TEST_P(ConversionReadsTest, WritesBetweenTwoDatesReachTheNextDate) {
    // No punch in punches() has this time, so finding it in a slot proves that the new record was
    // read.
    const double late = at(18, 45);
    for (bool sameConnection : {false, true}) {
        SCOPED_TRACE(sameConnection ? "written by the converting connection" : "written by another program");
        emptyResultsAndPunches();
        store(punches());
        // The previous pass left the flag on, and the checks below need Monday to start with it
        // off.
        setCardFlag(db, false);
        db::Database other;
        ASSERT_FALSE(other.open(folder()));
        db::Database& writer = sameConnection ? db : other;

        punch::ConvertToPunch conversion(db);
        conversion.setPeriod({.branch = 1,
                              .firstDate = kMonday,
                              .lastDate = kMonday.addDays(2),
                              .firstEmployee = 0,
                              .lastEmployee = 999999});
        conversion.setToday(kMonday.addDays(9));
        bool written = false;
        // A connection without a receiver object is direct: the lambda runs inside the emit, so
        // its writes are done before Convert() goes on to Tuesday.
        QObject::connect(&conversion, &punch::ConvertToPunch::dateConverted, [&](const QDate& date) {
            if (date == kMonday) {
                writeBetweenDates(writer, late);
                written = true;
            }
        });
        ASSERT_TRUE(conversion.Convert()) << conversion.lastError().toStdString();
        // If the signal had not come for Monday, the checks below would be about a run without any
        // write in between.
        ASSERT_TRUE(written);
        // The values must follow the declaration order of Written: four tables, then groups,
        // rejected, days.
        Written between{valuesOf("punch.DB"),         valuesOf("Retard.DB"),      valuesOf("Hrsdept.DB"),
                        valuesOf("Import.DB"),        conversion.groupsStarted(), conversion.rejected(),
                        conversion.punchDaysWritten()};

        const std::optional<db::Row> tuesday = punchDay(1, kMonday.addDays(1), 101);
        ASSERT_TRUE(tuesday);
        bool lateSeen = false;
        // The extra punch makes five for that day, so the test looks through the slots rather than
        // assuming where the conversion puts it.
        for (const char* slot : {"Deb_jour", "Out1", "In1", "Out2", "In2", "Out3", "In3", "Fin_jour"})
            lateSeen = lateSeen || field(*tuesday, "punch.DB", slot).toDouble() == late;
        EXPECT_TRUE(lateSeen) << "the punch imported after the first date is missing from the second";
        for (int d : {0, 1, 2}) {
            const std::optional<db::Row> day = punchDay(1, kMonday.addDays(d), 104);
            ASSERT_TRUE(day);
            // Monday was converted before the card changed and keeps the old value. Tuesday and
            // Wednesday must show the new one.
            EXPECT_EQ(field(*day, "punch.DB", "CDin_30").toBool(), d > 0) << "day " << d;
        }

        // The same as two runs, the writes between them.
        emptyResultsAndPunches();
        store(punches());
        setCardFlag(db, false);
        Written twoRuns;
        ASSERT_TRUE(convert(1, kMonday, kMonday, kMonday.addDays(9)));
        // The second convert() overwrites these counters, so the first run's are saved here and
        // the second run's added below. Their sums must equal the counts of the single run.
        twoRuns.groups = lastGroups, twoRuns.rejected = lastRejected, twoRuns.days = lastDays;
        writeBetweenDates(db, late);
        ASSERT_TRUE(convert(1, kMonday.addDays(1), kMonday.addDays(2), kMonday.addDays(9)));
        twoRuns.groups += lastGroups, twoRuns.rejected += lastRejected, twoRuns.days += lastDays;
        twoRuns.punchDays = valuesOf("punch.DB");
        twoRuns.tardiness = valuesOf("Retard.DB");
        twoRuns.deptHours = valuesOf("Hrsdept.DB");
        twoRuns.imported = valuesOf("Import.DB");
        EXPECT_TRUE(between == twoRuns);
        // Already part of the comparison above, but repeated because this form prints both numbers
        // on failure.
        EXPECT_EQ(between.rejected, twoRuns.rejected);
    }
}

// Each test runs once for each kind of store, with the name of the store as its suffix.
INSTANTIATE_TEST_SUITE_P(Stores, ConversionReadsTest,
                         ::testing::Values(StoreKind::Embedded, StoreKind::Server),
                         [](const ::testing::TestParamInfo<StoreKind>& info) {
                             return storeKindName(info.param);
                         });

}  // namespace
