/*
 * Checks that a deletion removes one branch's punch days and imported records for a period, and
 * that stopping it leaves each date either whole or gone. The fixtures fill the dates around the
 * period for two branches, take a snapshot, run the deletion and compare the tables with it. Stops
 * are tried in two ways: through the progress callback, where the dates done are kept, and by
 * killing a child process, where the open batch is lost. A rerun after a kill must finish the
 * rest.
 */
#include "punch/deletepunch.h"

#include <QProcess>

#include "punchfixture.h"
#include "testpaths.h"

using namespace chronodex;
using db::Condition;

namespace {

// Monday to Friday, five dates with both ends included. The expected counts below rest on this
// five.
const QDate kFirst(2026, 3, 9), kLast(2026, 3, 13);

class DeletePunchTest : public PunchFixture {
protected:
    void addDay(int branch, QDate date, int employee) {
        append("punch.DB", {{"Num_succ", branch},
                            {"Date_trav", date},
                            {"Succ_rsp", branch},
                            {"Num_emp", employee},
                            {"Num_dep", 10}});
    }
    // Deletes the period for one branch and returns the number of punch days removed. The other
    // results are kept in members because the deletion object ends with this call.
    int run(int branch) {
        punch::DeletePunch deletion(db);
        deletion.setPeriod({.branch = branch,
                            .firstDate = kFirst,
                            .lastDate = kLast,
                            .firstEmployee = 0,
                            .lastEmployee = 0});
        EXPECT_TRUE(deletion.run()) << deletion.lastError().toStdString();
        m_text = deletion.resultText();
        m_imports = deletion.importsDeleted();
        return deletion.punchDaysDeleted();
    }
    QString m_text;
    int m_imports = 0;
};

// Two punch days and three imported records on every date of the week around the period, for
// both branches.
class StoppedDeletionTest : public DeletePunchTest {
protected:
    void SetUp() override {
        DeletePunchTest::SetUp();
        // Covers Sunday to Saturday, one date beyond each end of the period, so a deletion that
        // reaches too far shows up.
        for (QDate d = kFirst.addDays(-1); d <= kLast.addDays(1); d = d.addDays(1)) {
            for (int branch : {1, 2}) {
                addDay(branch, d, 101);
                addDay(branch, d, 102);
                addPunch(branch, 5001, d, at(8, 0));
                addPunch(branch, 5001, d, at(16, 0));
                // A record with another Id and code than the two plain punches. It must go with
                // them, which makes three imported records a date.
                addPunch(branch, 5001, d, at(2, 0), "A", 12, 1630);
            }
        }
        // The snapshot is taken in a second loop, once everything is stored, so that it holds the
        // complete state.
        for (QDate d = kFirst.addDays(-1); d <= kLast.addDays(1); d = d.addDays(1))
            m_before[d] = dateRecords(d);
        m_otherBranch = branchRecords(2);
    }

    // Every record of branch 1 on a date, in both tables.
    QList<QList<db::Value>> dateRecords(QDate date) {
        // Joins the records of both tables in one list, so an empty list means that neither has
        // anything left for the date.
        QList<QList<db::Value>> out;
        for (const char* table : {"punch.DB", "Import.DB"})
            for (const db::Row& r :
                 rows(table, Condition::eq("Date_trav", date) && Condition::eq("Num_succ", 1)))
                out << r.values;
        return out;
    }
    // Used for the branch that is not being deleted, whose records must stay the same on every
    // date.
    QList<QList<db::Value>> branchRecords(int branch) {
        QList<QList<db::Value>> out;
        for (const char* table : {"punch.DB", "Import.DB"})
            for (const db::Row& r : rows(table, Condition::eq("Num_succ", branch)))
                out << r.values;
        return out;
    }

    // Dates from kFirst up to `lastGone` have no record left; every other date is as it was.
    void expectDeletedThrough(QDate lastGone) {
        for (QDate d = kFirst.addDays(-1); d <= kLast.addDays(1); d = d.addDays(1)) {
            // With a lastGone before kFirst this is false for every date, and the whole week must
            // then be unchanged.
            const bool gone = d >= kFirst && d <= lastGone;
            EXPECT_EQ(dateRecords(d), gone ? QList<QList<db::Value>>{} : m_before[d])
                << d.toString(Qt::ISODate).toStdString();
        }
        EXPECT_EQ(branchRecords(2), m_otherBranch);
    }

    QMap<QDate, QList<QList<db::Value>>> m_before;
    QList<QList<db::Value>> m_otherBranch;
};

struct StopCase {
    const char* name;
    // The size counts records, not dates. A date of branch 1 holds 2 + 3 = 5, so 10 makes a batch
    // of two dates and 1000 is more than the whole period's 25.
    int batchRecords;
    int stopAfterDates;  // the progress call that answers false
};

class StopPartWay : public StoppedDeletionTest, public ::testing::WithParamInterface<StopCase> {};

// A stop is honoured at the next date boundary whatever the batch: the dates done so far are
// committed whole, the later ones keep every record.
TEST_P(StopPartWay, LeavesTheDatesDoneDeletedAndTheRestUntouched) {
    const StopCase c = GetParam();
    punch::DeletePunch deletion(db);
    deletion.setPeriod({.branch = 1, .firstDate = kFirst, .lastDate = kLast});
    deletion.setBatchRecords(c.batchRecords);
    QList<QDate> reported;
    // Called once for each date, after its records are deleted, with the punch days of that date
    // alone and not a running total.
    deletion.setProgress([&](const QDate& date, int punchDays) {
        EXPECT_EQ(punchDays, 2);
        reported << date;
        // With stopAfterDates 2 the first call gives 1 < 2 and goes on. The second gives 2 < 2,
        // which is false and stops the run after that date.
        return reported.size() < c.stopAfterDates;
    });
    EXPECT_FALSE(deletion.run());
    EXPECT_TRUE(deletion.cancelled());
    const QDate lastGone = kFirst.addDays(c.stopAfterDates - 1);
    QList<QDate> done;
    for (QDate d = kFirst; d <= lastGone; d = d.addDays(1))
        done << d;
    // The date on which the stop was asked for is finished and counted, not taken back.
    EXPECT_EQ(deletion.datesDeleted(), done);
    EXPECT_EQ(reported, done);
    // For three dates this expects 6 punch days here and 9 imported records below.
    EXPECT_EQ(deletion.punchDaysDeleted(), 2 * c.stopAfterDates);
    EXPECT_EQ(deletion.importsDeleted(), 3 * c.stopAfterDates);
    EXPECT_EQ(deletion.resultText(), QStringLiteral("%1 poinçons supprimés").arg(2 * c.stopAfterDates));
    expectDeletedThrough(lastGone);
}

// TwoDatesABatch stops at its third date, when one batch is full and the next half filled.
// OneBatch stops long before its batch is full. In both, the unfilled batch must still be
// committed.
INSTANTIATE_TEST_SUITE_P(Batches, StopPartWay,
                         ::testing::Values(StopCase{"DateByDate", 1, 2}, StopCase{"TwoDatesABatch", 10, 3},
                                           StopCase{"OneBatch", 1000, 2},
                                           StopCase{"AtTheFirstDate", 1000, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoppedDeletionTest, StopRequestedBeforeTheRunDeletesNothing) {
    punch::DeletePunch deletion(db);
    deletion.setPeriod({.branch = 1, .firstDate = kFirst, .lastDate = kLast});
    // The request is made before run() and has to survive its start. A run that cleared it first
    // would delete the period.
    deletion.requestStop();
    EXPECT_FALSE(deletion.run());
    EXPECT_TRUE(deletion.cancelled());
    EXPECT_EQ(deletion.punchDaysDeleted(), 0);
    // The day before kFirst as last date gone means that nothing is gone.
    expectDeletedThrough(kFirst.addDays(-1));
}

TEST_F(StoppedDeletionTest, WholeRunInSmallBatchesDeletesThePeriodOnly) {
    punch::DeletePunch deletion(db);
    deletion.setPeriod({.branch = 1, .firstDate = kFirst, .lastDate = kLast});
    // Smaller than the five records of one date, so every date reaches the limit on its own.
    deletion.setBatchRecords(3);
    ASSERT_TRUE(deletion.run()) << deletion.lastError().toStdString();
    EXPECT_EQ(deletion.datesDeleted().size(), 5);
    EXPECT_EQ(deletion.punchDaysDeleted(), 10);
    EXPECT_EQ(deletion.importsDeleted(), 15);
    expectDeletedThrough(kLast);
}

// Unlike a stop, a kill commits nothing more, so the last date gone can lie well before the date
// on which it happens.
struct KillCase {
    const char* name;
    int batchRecords;
    int killAtDate;    // the date (1 = kFirst) whose progress call kills the process
    int lastGoneDate;  // the dates up to this one were committed before the kill
};

class KilledDeletion : public StoppedDeletionTest, public ::testing::WithParamInterface<KillCase> {};

// A process killed in the middle of a batch loses that batch whole: its dates, already deleted
// inside the transaction, come back with every record; the batches committed before stay deleted.
TEST_P(KilledDeletion, LeavesEveryDateWholeAndARerunFinishes) {
    const KillCase c = GetParam();
    // The child opens the same folder, so this process gives up its own connection first.
    db.close();
    QProcess child;
    // The child reads its arguments by position: folder, first date, last date, batch size, kill
    // date. It exits with 2 if the number differs.
    child.start(QStringLiteral(CHRONODEX_BINARY_DIR "/tests/punch/punch_delete_child"),
                {folder(), kFirst.toString(Qt::ISODate), kLast.toString(Qt::ISODate),
                 QString::number(c.batchRecords), kFirst.addDays(c.killAtDate - 1).toString(Qt::ISODate)});
    ASSERT_TRUE(child.waitForFinished(60000));
    // A kill by signal is reported as CrashExit. A normal exit would mean that the child never
    // reached the kill date, and the checks below would prove nothing about a kill.
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAllStandardError().toStdString();
    ASSERT_FALSE(db.open(folder()));
    // With lastGoneDate 0 this is the day before kFirst, so every record must be back.
    expectDeletedThrough(kFirst.addDays(c.lastGoneDate - 1));

    // The rerun finds only the dates that came back: with two dates committed, 2 * (5 - 2) = 6
    // punch days, and with none, all 10.
    EXPECT_EQ(run(1), 2 * (5 - c.lastGoneDate));
    expectDeletedThrough(kLast);
}

// TwoDatesABatch commits dates 1 and 2, then loses 3 and 4 when killed at the fourth. DateByDate
// loses only the third, and OneBatch has committed nothing by then.
INSTANTIATE_TEST_SUITE_P(Batches, KilledDeletion,
                         ::testing::Values(KillCase{"DateByDate", 1, 3, 2},
                                           KillCase{"TwoDatesABatch", 10, 4, 2},
                                           KillCase{"OneBatch", 1000, 4, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeletePunchTest, DeletesThePeriodOfTheBranchOnly) {
    // Each end of the period with its neighbour just outside, which tests both limits as
    // inclusive.
    for (QDate d : {kFirst.addDays(-1), kFirst, kLast, kLast.addDays(1)}) {
        addDay(1, d, 101);
        addDay(2, d, 201);
        addPunch(1, 5001, d, at(8, 0));
        addPunch(1, 5001, d, at(2, 0), "A", 12, 1630);
        addPunch(2, 5002, d, at(8, 0));
    }
    // Tardiness and hours records of a deleted day are not part of the deletion. Both must still
    // be there at the end.
    append("Retard.DB", {{"Num_succ", 1}, {"Num_emp", 101}, {"Date_ret", kFirst}});
    append("Hrsdept.DB", {{"Num_succ", 1}, {"Date_per", kFirst}, {"Num_emp", 101}});
    EXPECT_EQ(run(1), 2);
    EXPECT_EQ(m_text, "2 poinçons supprimés");
    // Two imported records on each of the two dates inside the period. The four on the outer dates
    // stay.
    EXPECT_EQ(m_imports, 4);
    // The records of the day after the period stay, even those that belong to its last date by
    // the new-day hour.
    EXPECT_EQ(rows("Import.DB", Condition::eq("Num_succ", 1)).size(), 4);
    EXPECT_EQ(rows("punch.DB", Condition::eq("Num_succ", 1)).size(), 2);
    EXPECT_EQ(rows("punch.DB", Condition::eq("Num_succ", 2)).size(), 4);
    EXPECT_EQ(rows("Import.DB", Condition::eq("Num_succ", 2)).size(), 4);
    EXPECT_EQ(rows("Retard.DB").size(), 1);
    EXPECT_EQ(rows("Hrsdept.DB").size(), 1);
}

// Imported records are deleted by their own date and need no punch day beside them. The text
// counts punch days only, so it says 0 although a record was removed.
TEST_F(DeletePunchTest, PeriodWithoutPunchDaysStillDeletesItsImportedRecords) {
    addPunch(1, 5001, kFirst, at(8, 0));
    EXPECT_EQ(run(1), 0);
    EXPECT_EQ(m_text, "0 poinçons supprimés");
    EXPECT_EQ(m_imports, 1);
    EXPECT_TRUE(rows("Import.DB").isEmpty());
}

}  // namespace
