#include <QProcess>

#include "punchfixture.h"
#include "tables/journal.h"
#include "testpaths.h"

using namespace chronodex;
using db::Condition;

namespace {

const QDate kMonday(2026, 3, 9);

// A conversion killed in the middle of a date leaves that date and the later ones exactly as they
// were and the earlier ones fully converted; a new run then finishes the work.
// On both stores: a server rolls back the transaction of a connection that went away.
class KilledConversionTest : public PunchFixture, public ::testing::WithParamInterface<StoreKind> {
protected:
    StoreKind storeKind() const override { return GetParam(); }
    void SetUp() override {
        PunchFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        addModel(1, "JOUR");
        for (int e = 0; e < 3; ++e)
            addCard(1, 101 + e, 5001 + e, "JOUR", 10 + e);
        for (int d = 0; d < 3; ++d)
            for (int e = 0; e < 3; ++e)
                for (double t : {at(8, 3 + e), at(12, 0), at(12, 40 + d), at(16, 30 - e)})
                    addPunch(1, 5001 + e, kMonday.addDays(d), t);
        addPunch(1, 5001, kMonday.addDays(1), at(17, 0));  // a missing punch: a tardiness record
    }

    // Everything the conversion writes for a date.
    QList<QList<db::Value>> dateRecords(QDate date) {
        QList<QList<db::Value>> out;
        for (const db::Row& r : rows("punch.DB", Condition::eq("Date_trav", date)))
            out << r.values;
        for (const db::Row& r : rows("Retard.DB", Condition::eq("Date_ret", date)))
            out << r.values;
        for (const db::Row& r : rows("Hrsdept.DB", Condition::eq("Date_per", date)))
            out << r.values;
        return out;
    }

    int runChild(QDate killDate, int killAfter) {
        QProcess child;
        child.start(QStringLiteral(CHRONODEX_BINARY_DIR "/tests/punch/punch_convert_child"),
                    {folder(), kMonday.toString(Qt::ISODate), kMonday.addDays(2).toString(Qt::ISODate),
                     killDate.toString(Qt::ISODate), QString::number(killAfter)});
        EXPECT_TRUE(child.waitForFinished(60000));
        return child.exitStatus() == QProcess::CrashExit ? -1 : child.exitCode();
    }

    // Our connection may still hold the read snapshot it took before the child ran, when the
    // child was quick; a connection opened anew reads the store as the child left it.
    void readWhatTheChildWrote() {
        db.close();
        ASSERT_FALSE(db.open(folder()));
    }
};

TEST_P(KilledConversionTest, KilledRunLeavesEveryDateWholeAndARerunFinishes) {
    ASSERT_TRUE(convert(1, kMonday, kMonday.addDays(2), kMonday.addDays(3)));
    QList<QList<QList<db::Value>>> converted;
    for (int d = 0; d < 3; ++d)
        converted << dateRecords(kMonday.addDays(d));
    ASSERT_EQ(converted[1].size(), 3 + 1 + 2);  // the day missing a punch has no hours

    // Hand corrections on every day, which a finished date replaces.
    for (const db::Row& r : rows("punch.DB"))
        edit("punch.DB", r.values.mid(0, 5), {{"Hrs_adj", 1}, {"Hrs_trav", 1.0}});
    QList<QList<QList<db::Value>>> corrected;
    for (int d = 0; d < 3; ++d)
        corrected << dateRecords(kMonday.addDays(d));

    EXPECT_EQ(runChild(kMonday.addDays(1), 2), -1);
    ASSERT_NO_FATAL_FAILURE(readWhatTheChildWrote());
    EXPECT_EQ(dateRecords(kMonday), converted[0]);
    EXPECT_EQ(dateRecords(kMonday.addDays(1)), corrected[1]);
    EXPECT_EQ(dateRecords(kMonday.addDays(2)), corrected[2]);
    // The killed run's journal entry says what it committed: the first date's three days.
    QList<tables::JournalEntry> journal;
    ASSERT_FALSE(tables::Journal::read(db, {.operation = "Conversion"}, &journal));
    ASSERT_EQ(journal.size(), 2);
    EXPECT_EQ(journal[1].count, 3);

    ASSERT_EQ(runChild(QDate(), 0), 0);
    ASSERT_NO_FATAL_FAILURE(readWhatTheChildWrote());
    for (int d = 0; d < 3; ++d)
        EXPECT_EQ(dateRecords(kMonday.addDays(d)), converted[d]) << "date " << d;
}

INSTANTIATE_TEST_SUITE_P(Stores, KilledConversionTest,
                         ::testing::Values(StoreKind::Embedded, StoreKind::Server),
                         [](const ::testing::TestParamInfo<StoreKind>& info) {
                             return storeKindName(info.param);
                         });

}  // namespace
