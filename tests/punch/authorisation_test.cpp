/*
 * Exercises the pass that applies authorisations, kept as type A punch records, to punch days
 * already built by the conversion. A typical test adds clock punches and authorisations, converts,
 * runs the pass over a period, then reads back the day in punch.DB, the lateness in Retard.DB or
 * the marks on the records. Conversion has to come first: a record whose day is not there is
 * rejected. In the cases here code 1 sets the day's start and 12 its end, with 1630 for 16:30, and
 * 15 sets extra minutes.
 */
#include "punch/authorisation.h"

#include "punchfixture.h"

using namespace chronodex;
using db::Condition;

namespace {

const QDate kMonday(2026, 3, 9);

class AuthorisationTest : public PunchFixture {
protected:
    void SetUp() override {
        PunchFixture::SetUp();
        // The pass looks at this flag of the branch's first model; when it is off, it reads no
        // record.
        addModel(1, "JOUR", {{"CAuthorisation", true}});
        // Employee 101 carries card 5001: punches are written by card number, punch days are
        // looked up by employee number.
        addCard(1, 101, 5001, "JOUR");
        addCard(1, 900, 5900, "JOUR");  // the supervisor
    }

    // Converts the punches, then runs the pass over the same days.
    punch::Authorisation& authorise(QDate from, QDate to) {
        // EXPECT and not ASSERT, which cannot be used in a function that returns a value.
        EXPECT_TRUE(convert(1, from, to, to.addDays(5)));
        // Kept in the fixture so that the returned reference outlives this call; a second call
        // destroys the pass that the first one returned.
        m_pass = std::make_unique<punch::Authorisation>(db);
        m_pass->setPeriod(
            {.branch = 1, .firstDate = from, .lastDate = to, .firstEmployee = 0, .lastEmployee = 999999});
        EXPECT_TRUE(m_pass->Calculate()) << m_pass->lastError().toStdString();
        return *m_pass;
    }
    // The time is when the record was keyed in, which decides the day it belongs to and its turn;
    // the time or minutes granted are in value.
    void addAuthorisation(QDate date, double time, int code, int value, int card = 5001) {
        addPunch(1, card, date, time, "A", code, value);
    }
    db::Value dayField(QDate date, const char* name) {
        const std::optional<db::Row> day = punchDay(1, date, 101);
        return day ? field(*day, "punch.DB", name) : db::Value(QStringLiteral("<no day>"));
    }

    std::unique_ptr<punch::Authorisation> m_pass;
};

TEST_F(AuthorisationTest, AuthorisedStartIsPaidAsItStandsWithoutEntryLateness) {
    // The start keeps its punched minute and no penalty: 8:07 is 7 minutes late.
    edit("Model.DB", {1, "JOUR"}, {{"CDeb_pcn", true}, {"Au_deb", 0}});
    addPunch(1, 5001, kMonday, at(8, 7));
    addPunch(1, 5001, kMonday, at(16, 0));
    EXPECT_TRUE(convert(1, kMonday, kMonday, kMonday.addDays(1)));
    // Proves that a late row existed, without which the empty table at the end would show nothing.
    ASSERT_EQ(rows("Retard.DB").size(), 1);  // 8:07 is late
    addAuthorisation(kMonday, at(16, 5), 1, 800);
    const punch::Authorisation& pass = authorise(kMonday, kMonday);
    EXPECT_TRUE(pass.wanted());
    EXPECT_EQ(pass.applied(), 1);
    EXPECT_DOUBLE_EQ(dayField(kMonday, "Deb_jour").toDouble(), at(8, 0));
    EXPECT_EQ(dayField(kMonday, "Deb_arrond").toText(), "N");
    EXPECT_DOUBLE_EQ(dayField(kMonday, "Hrs_trav").toDouble(), 8.0);
    EXPECT_DOUBLE_EQ(dayField(kMonday, "Hrs_prime").toDouble(), 0.0);  // the pass stores 0
    EXPECT_TRUE(rows("Retard.DB").isEmpty());
    EXPECT_EQ(rows("Hrsdept.DB").size(), 1);
}

TEST_F(AuthorisationTest, AuthorisedEndGivesHoursButKeepsTheMissingPunch) {
    for (double t : {at(8, 0), at(12, 0), at(12, 30)})
        addPunch(1, 5001, kMonday, t);
    addAuthorisation(kMonday.addDays(1), at(7, 45), 12, 1630);  // keyed in the next morning, Hrs_nou 00:00
    addAuthorisation(kMonday, at(23, 0), 12, 1630);
    authorise(kMonday, kMonday);
    EXPECT_DOUBLE_EQ(dayField(kMonday, "Fin_jour").toDouble(), at(16, 30));
    EXPECT_EQ(dayField(kMonday, "Fin_arrond").toText(), "N");
    // The morning's 4 hours alone would fail this: the authorised end has to count the stretch
    // from 12:30 to 16:30 too.
    EXPECT_GT(dayField(kMonday, "Hrs_trav").toDouble(), 7.0);
    EXPECT_EQ(dayField(kMonday, "Pcn_manque").toInt(), 1);
    const QList<db::Row> late = rows("Retard.DB");
    ASSERT_EQ(late.size(), 1);
    EXPECT_EQ(field(late[0], "Retard.DB", "Pcn_manque").toInt(), 1);
    EXPECT_EQ(field(late[0], "Retard.DB", "Nom").toText(), "Tremblay");
    EXPECT_EQ(m_pass->outsidePeriod(), 1);  // the next morning's record is the next day's
}

TEST_F(AuthorisationTest, ExtraMinutesAddToTheDayAndTwoPassesSetThemAgain) {
    addPunch(1, 5001, kMonday, at(8, 0));
    addPunch(1, 5001, kMonday, at(16, 0));
    addAuthorisation(kMonday, at(16, 1), 15, 30);
    authorise(kMonday, kMonday);
    EXPECT_EQ(dayField(kMonday, "Min_extra").toInt(), 30);
    EXPECT_DOUBLE_EQ(dayField(kMonday, "Hrs_trav").toDouble(), 8.5);
    // Runs on the day as the first pass left it, with no conversion between: adding the 30 minutes
    // again would give 60 and 9.0 hours.
    punch::Authorisation again(db);
    again.setPeriod(
        {.branch = 1, .firstDate = kMonday, .lastDate = kMonday, .firstEmployee = 0, .lastEmployee = 0});
    ASSERT_TRUE(again.Calculate());
    EXPECT_EQ(dayField(kMonday, "Min_extra").toInt(), 30);
    EXPECT_DOUBLE_EQ(dayField(kMonday, "Hrs_trav").toDouble(), 8.5);
    EXPECT_EQ(rows("Hrsdept.DB").size(), 1);
}

// Records are applied in key order (card, date, time, value), whatever order they were imported
// in: of two end times keyed in the same minute, the later time has the last word.
TEST_F(AuthorisationTest, RecordsApplyInKeyOrder) {
    for (double t : {at(8, 0), at(12, 0), at(12, 30)})
        addPunch(1, 5001, kMonday, t);
    addAuthorisation(kMonday, at(18, 0), 12, 1700);
    // Added last, but 1630 sorts before 1700, so it is applied first; in the order of import the
    // day would end at 16:30.
    addAuthorisation(kMonday, at(18, 0), 12, 1630);
    authorise(kMonday, kMonday);
    EXPECT_EQ(m_pass->applied(), 2);
    EXPECT_DOUBLE_EQ(dayField(kMonday, "Fin_jour").toDouble(), at(17, 0));
}

// A pass stopped after its first record keeps that record applied and leaves the next untouched.
TEST_F(AuthorisationTest, StoppedPassKeepsTheRecordsDoneAndLeavesTheOthers) {
    for (QDate d : {kMonday, kMonday.addDays(1)}) {
        addPunch(1, 5001, d, at(8, 0));
        addPunch(1, 5001, d, at(16, 0));
        addAuthorisation(d, at(16, 1), 15, 30);
    }
    // Converted here and not through authorise(), which would run the whole pass before a progress
    // callback could be set.
    ASSERT_TRUE(convert(1, kMonday, kMonday.addDays(1), kMonday.addDays(5)));
    punch::Authorisation pass(db);
    pass.setPeriod({.branch = 1,
                    .firstDate = kMonday,
                    .lastDate = kMonday.addDays(1),
                    .firstEmployee = 0,
                    .lastEmployee = 999999});
    QList<int> seen;
    pass.setProgress([&seen](int done, int total) {
        seen << done << total;
        return false;
    });
    // A stop makes Calculate return false as an error would; cancelled() tells the two apart.
    EXPECT_FALSE(pass.Calculate());
    EXPECT_TRUE(pass.cancelled());
    // One call, with 1 done of 2: the second record was never begun.
    EXPECT_EQ(seen, (QList<int>{1, 2}));
    EXPECT_EQ(dayField(kMonday, "Min_extra").toInt(), 30);
    EXPECT_DOUBLE_EQ(dayField(kMonday, "Hrs_trav").toDouble(), 8.5);
    EXPECT_EQ(dayField(kMonday.addDays(1), "Min_extra").toInt(), 0);
    EXPECT_DOUBLE_EQ(dayField(kMonday.addDays(1), "Hrs_trav").toDouble(), 8.0);
}

// The cards read for one record are not taken for the next when another program changed them
// in between: the second day's card now names a model that does not exist, and is rejected.
TEST_F(AuthorisationTest, ACardChangedDuringThePassIsReadAgain) {
    for (QDate d : {kMonday, kMonday.addDays(1)}) {
        addPunch(1, 5001, d, at(8, 0));
        addPunch(1, 5001, d, at(16, 0));
        addAuthorisation(d, at(16, 1), 15, 30);
    }
    ASSERT_TRUE(convert(1, kMonday, kMonday.addDays(1), kMonday.addDays(5)));
    db::Database other;
    ASSERT_FALSE(other.open(db.folder()));
    punch::Authorisation pass(db);
    pass.setPeriod({.branch = 1,
                    .firstDate = kMonday,
                    .lastDate = kMonday.addDays(1),
                    .firstEmployee = 0,
                    .lastEmployee = 999999});
    // Filled in by the callback and checked after the pass, since an ASSERT cannot be used in a
    // lambda that returns a bool.
    db::DbError changing;
    pass.setProgress([&](int done, int) {
        if (done != 1)
            return true;
        db::Table cards(other, "Card.DB");
        // Each step runs only if the one before succeeded. A card that is not found leaves no
        // error, but the counts below would then be 2 and 0.
        if (!(changing = cards.open()) && cards.findKey({1, 101}) && !(changing = cards.edit()) &&
            !(changing = cards.setValue("Model", QStringLiteral("SOIR"))))
            changing = cards.post();
        return true;
    });
    ASSERT_TRUE(pass.Calculate()) << pass.lastError().toStdString();
    ASSERT_FALSE(changing) << changing.message.toStdString();
    EXPECT_EQ(pass.applied(), 1);
    // A card remembered from before the change would still name JOUR, and both records would be
    // applied.
    EXPECT_EQ(pass.rejected(), 1);
    EXPECT_EQ(dayField(kMonday, "Min_extra").toInt(), 30);
    EXPECT_EQ(dayField(kMonday.addDays(1), "Min_extra").toInt(), 0);
}

struct RejectCase {
    const char* name;
    int card;
    int code;
    int value;
    // Whether card 5001 gets the two punches from which the conversion makes its day.
    bool withDay;
};

// WithParamInterface adds the parameter without a second testing::Test base, which TestWithParam
// would bring to a fixture that already has one.
class RejectTest : public AuthorisationTest, public testing::WithParamInterface<RejectCase> {};

TEST_P(RejectTest, RecordThatCannotBeAppliedIsMarkedAndChangesNothing) {
    if (GetParam().withDay) {
        addPunch(1, 5001, kMonday, at(8, 0));
        addPunch(1, 5001, kMonday, at(16, 0));
    }
    // No model GONE is ever added, which is what the NoModel case needs.
    addCard(1, 104, 5004, "GONE");
    addAuthorisation(kMonday, at(10, 0), GetParam().code, GetParam().value, GetParam().card);
    EXPECT_TRUE(convert(1, kMonday, kMonday, kMonday.addDays(1)));
    // Taken after the conversion, so that the pass is the sole step that could change the days.
    const QList<db::Row> before = rows("punch.DB");
    const auto valuesOf = [](const QList<db::Row>& rs) {
        QList<QList<db::Value>> out;
        for (const db::Row& r : rs)
            out << r.values;
        return out;
    };
    punch::Authorisation pass(db);
    // A last employee of 0 does not shut out employee 101, whose record is still reached and
    // rejected.
    pass.setPeriod(
        {.branch = 1, .firstDate = kMonday, .lastDate = kMonday, .firstEmployee = 0, .lastEmployee = 0});
    ASSERT_TRUE(pass.Calculate());
    EXPECT_EQ(pass.rejected(), 1);
    EXPECT_EQ(pass.applied(), 0);
    EXPECT_EQ(marks(GetParam().card).count("E"), 1);
    EXPECT_EQ(valuesOf(rows("punch.DB")), valuesOf(before));
}

// 2460 has 60 minutes and so is no time of day; card 7777 does not exist; card 5004 names the
// missing model; the last case is a well-formed record with no punches that day.
INSTANTIATE_TEST_SUITE_P(
    Faults, RejectTest,
    testing::Values(RejectCase{"InvalidTime", 5001, 2, 2460, true}, RejectCase{"NoCard", 7777, 1, 800, true},
                    RejectCase{"NoModel", 5004, 1, 800, true}, RejectCase{"NoPunchDay", 5001, 1, 800, false}),
    [](const testing::TestParamInfo<RejectCase>& info) { return std::string(info.param.name); });

TEST_F(AuthorisationTest, NewDayHourSendsAnEarlyRecordToThePreviousDate) {
    // A day now starts at 5:00: what is keyed in before then counts for the date before.
    edit("Model.DB", {1, "JOUR"}, {{"Hrs_nou", at(5, 0)}});
    const QDate tenth(2026, 3, 10), eleventh(2026, 3, 11);
    addPunch(1, 5001, tenth, at(18, 0));
    addAuthorisation(eleventh, at(2, 0), 12, 100);  // 01:00 as the end of the 10th
    addAuthorisation(eleventh, at(6, 0), 12, 900);  // the 11th: after the period
    addAuthorisation(tenth, at(4, 0), 1, 800);      // the 9th: before the period
    const punch::Authorisation& pass = authorise(tenth, tenth);
    EXPECT_EQ(pass.applied(), 1);
    EXPECT_EQ(pass.outsidePeriod(), 2);
    EXPECT_DOUBLE_EQ(dayField(tenth, "Fin_jour").toDouble(), at(1, 0));
    EXPECT_DOUBLE_EQ(dayField(tenth, "Deb_jour").toDouble(), at(18, 0));
    // The 18:00 punch and the three authorisations: a record outside the period is passed over
    // unmarked, not rejected with an E.
    EXPECT_EQ(marks(5001), (QStringList{"", "", "", ""}));
}

// The pass asks the first model of the selected branch, not the first model of the whole table.
TEST_F(AuthorisationTest, FirstModelOfTheSelectedBranchDecides) {
    // Branch 2 is judged by AAAA, not by ZZZZ, which asks for the pass. Branch 3 gives true
    // although branch 1's JOUR, which comes before it, says no. Branch 4 has no model and counts
    // as not asking.
    addModel(2, "AAAA", {{"CAuthorisation", false}});
    addModel(2, "ZZZZ", {{"CAuthorisation", true}});
    addModel(3, "AAAA", {{"CAuthorisation", true}});
    edit("Model.DB", {1, "JOUR"}, {{"CAuthorisation", false}});
    const struct {
        int branch;
        bool wanted;
    } cases[] = {{1, false}, {2, false}, {3, true}, {4, false}};
    for (const auto& c : cases) {
        punch::Authorisation pass(db);
        pass.setPeriod({.branch = c.branch,
                        .firstDate = kMonday,
                        .lastDate = kMonday,
                        .firstEmployee = 0,
                        .lastEmployee = 0});
        ASSERT_TRUE(pass.Calculate());
        EXPECT_EQ(pass.wanted(), c.wanted) << "branch " << c.branch;
    }
}

TEST_F(AuthorisationTest, BranchWhoseModelDoesNotAskIsLeftAlone) {
    edit("Model.DB", {1, "JOUR"}, {{"CAuthorisation", false}});
    addPunch(1, 5001, kMonday, at(8, 7));
    addPunch(1, 5001, kMonday, at(16, 0));
    addAuthorisation(kMonday, at(16, 5), 1, 800);
    const punch::Authorisation& pass = authorise(kMonday, kMonday);
    EXPECT_FALSE(pass.wanted());
    EXPECT_EQ(pass.recordsRead(), 0);
    // The authorised 8:00 was there to be applied; the start stays as punched.
    EXPECT_DOUBLE_EQ(dayField(kMonday, "Deb_jour").toDouble(), at(8, 7));
}

// On both stores, which read a date's punch days differently. The records come in card order,
// so their dates alternate; each finds its own card's day on its own date. What another program
// changes between two records is seen by the next: a day it removed is not found, and a day it
// gave to another card is found by that card.
class AuthorisationStoresTest : public AuthorisationTest, public testing::WithParamInterface<StoreKind> {
protected:
    StoreKind storeKind() const override { return GetParam(); }
};

TEST_P(AuthorisationStoresTest, EachRecordFindsItsCardsDayOnItsDate) {
    const QDate tuesday = kMonday.addDays(1);
    addCard(1, 102, 5002, "JOUR");
    addCard(1, 103, 5003, "JOUR");
    // All the minutes differ, so the amount found in a day tells which record put it there. Card
    // 5003 does not work on Monday.
    const struct {
        int card;
        QDate date;
        bool worked;
        int extra;
    } records[] = {{5001, kMonday, true, 30}, {5001, tuesday, true, 15}, {5002, kMonday, true, 45},
                   {5002, tuesday, true, 10}, {5003, kMonday, false, 20}, {5003, tuesday, true, 5}};
    for (const auto& r : records) {
        if (r.worked) {
            addPunch(1, r.card, r.date, at(8, 0));
            addPunch(1, r.card, r.date, at(16, 0));
        }
        addAuthorisation(r.date, at(16, 1), 15, r.extra, r.card);
    }
    ASSERT_TRUE(convert(1, kMonday, tuesday, kMonday.addDays(5)));
    db::Database other;
    ASSERT_FALSE(other.open(folder()));
    const db::TableDef* punchDef = nullptr;
    ASSERT_FALSE(db::Database::tableDef("punch.DB", &punchDef));
    punch::Authorisation pass(db);
    pass.setPeriod(
        {.branch = 1, .firstDate = kMonday, .lastDate = tuesday, .firstEmployee = 0, .lastEmployee = 999999});
    db::DbError changing;
    pass.setProgress([&](int done, int) {
        // By then card 5001's two records and 5002's Monday one are done; 5002's Tuesday and both
        // of 5003's are still to come.
        if (done != 3)
            return true;
        changing = other.removeWhere(*punchDef, Condition::eq("Num_succ", 1) && Condition::eq("Date_trav", tuesday) &&
                                                    Condition::eq("Num_emp", 102));
        db::Table days(other, "punch.DB");
        // Gives employee 102's Monday to card 5003, whose own Monday has no punches; the fifth
        // record must find it there.
        if (!changing && !(changing = days.open()) && days.findKey({1, kMonday, 1, 102, 10}) &&
            !(changing = days.edit()) && !(changing = days.setValue("Num_car", 5003)))
            changing = days.post();
        return true;
    });
    ASSERT_TRUE(pass.Calculate()) << pass.lastError().toStdString();
    ASSERT_FALSE(changing) << changing.message.toStdString();
    EXPECT_EQ(pass.applied(), 5);
    EXPECT_EQ(pass.rejected(), 1);
    const auto extra = [&](int employee, QDate date) {
        const std::optional<db::Row> day = punchDay(1, date, employee);
        // -1 stands for no day at all, apart from the 0 of a day without extra minutes.
        return day ? int(field(*day, "punch.DB", "Min_extra").toInt()) : -1;
    };
    EXPECT_EQ(extra(101, kMonday), 30);
    EXPECT_EQ(extra(101, tuesday), 15);
    // Card 5002's record had put 45 here before the day changed cards; 5003's then set 20 in its
    // place.
    EXPECT_EQ(extra(102, kMonday), 20);
    EXPECT_EQ(extra(102, tuesday), -1);
    EXPECT_EQ(extra(103, kMonday), -1);
    EXPECT_EQ(extra(103, tuesday), 5);
    // Four punches and two authorisations; the Tuesday one, with its day gone, is the one
    // rejected.
    EXPECT_EQ(marks(5002), (QStringList{"", "", "", "", "", "E"}));
}

INSTANTIATE_TEST_SUITE_P(Stores, AuthorisationStoresTest, testing::Values(StoreKind::Embedded, StoreKind::Server),
                         [](const testing::TestParamInfo<StoreKind>& info) {
                             return info.param == StoreKind::Server ? "Server" : "Embedded";
                         });

}  // namespace
