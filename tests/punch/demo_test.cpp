#include <QDir>
#include <tuple>

#include "core/demoinstallation.h"
#include "import/importdatafile.h"
#include "punch/authorisation.h"
#include "punchfixture.h"

using namespace chronodex;
using db::Condition;

namespace {

const QDate kToday(2026, 3, 18);
const QDate kMonday(2026, 3, 2);  // the first day of the demo's two weeks

// The demo installation of a fixed day: its punch files imported, both branches converted and
// branch 1 authorised, as the daily road does it, on either kind of store.
class DemoRoadTest : public PunchFixture {
protected:
    void SetUp() override {
        PunchFixture::SetUp();
        if (IsSkipped())
            return;
        const core::DemoInstallation demo(kToday);
        QStringList report;
        // The punch files stay on this machine, also when the tables live on a server.
        const QString files = m_files.path();
        ASSERT_FALSE(demo.fill(db, files, &report));
        ASSERT_EQ(demo.periodStart(), kMonday);
        import::ImportDataFile importer(db);
        importer.setRejectFilePath(QDir(files).filePath("Reject.dat"));
        const QDir archive(QDir(files).filePath("Archive"));
        for (const QString& name : archive.entryList({"*.dat"}, QDir::Files, QDir::Name)) {
            ASSERT_TRUE(importer.ImportData(archive.filePath(name))) << importer.lastError().toStdString();
            imported += importer.imported();
            refused += importer.refused();
        }
        ASSERT_TRUE(convert(1, kMonday, demo.periodEnd(), kToday));
        ASSERT_TRUE(convert(2, kMonday, demo.periodEnd(), kToday));
        punch::Authorisation pass(db);
        pass.setPeriod({.branch = 1,
                        .firstDate = kMonday,
                        .lastDate = demo.periodEnd(),
                        .firstEmployee = 0,
                        .lastEmployee = 999999});
        ASSERT_TRUE(pass.Calculate());
        applied = pass.applied();
        rejectedRecords = pass.rejected();
    }

    QTemporaryDir m_files;
    int imported = 0;
    int refused = 0;
    int applied = 0;
    int rejectedRecords = 0;
};

double hm(int h, int m) {
    return (h * 60 + m) / 1440.0;
}

// Values worked out by hand from the demo's punch files and models (JOUR: quarter rounding with
// the personalised threshold Thresh_tot 7, tolerances and penalties, the break rule for lunches up
// to M6 30 minutes; NUIT: hour rounding, new day at noon, premium window 22:00-06:30).
struct DemoDay {
    const char* name;
    int employee;
    int day;                               // from the first Monday
    double Deb_jour, Out1, In1, Fin_jour;  // -1: blank
    const char* Deb_arrond;
    const char* Fin_arrond;
    int Pcn_manque;
    double Hrs_trav;   // -1: blank
    double Hrs_prime;  // -1: blank
    int Min_retard;    // -1: no tardiness record
    int Ent_retard;
    int Num_dept;  // department of the hours record
};

class DemoDayTest : public DemoRoadTest, public testing::WithParamInterface<std::tuple<DemoDay, StoreKind>> {
protected:
    StoreKind storeKind() const override { return std::get<1>(GetParam()); }
};

TEST_P(DemoDayTest, PunchDayTardinessAndHoursAreAsWorkedOutByHand) {
    const DemoDay& c = std::get<0>(GetParam());
    const QDate date = kMonday.addDays(c.day);
    const std::optional<db::Row> day = punchDay(1, date, c.employee);
    ASSERT_TRUE(day);
    const auto time = [&](const char* name, double expected) {
        const db::Value v = field(*day, "punch.DB", name);
        if (expected < 0) {
            EXPECT_TRUE(v.isBlank()) << name;
        } else {
            EXPECT_EQ(std::llround(v.toDouble() * 1440), std::llround(expected * 1440)) << name;
        }
    };
    time("Deb_jour", c.Deb_jour);
    time("Out1", c.Out1);
    time("In1", c.In1);
    time("Fin_jour", c.Fin_jour);
    EXPECT_EQ(field(*day, "punch.DB", "Deb_arrond").toText(), c.Deb_arrond);
    EXPECT_EQ(field(*day, "punch.DB", "Fin_arrond").toText(), c.Fin_arrond);
    EXPECT_EQ(field(*day, "punch.DB", "Pcn_manque").toInt(), c.Pcn_manque);
    const auto hours = [&](const char* name, double expected) {
        const db::Value v = field(*day, "punch.DB", name);
        if (expected < 0) {
            EXPECT_TRUE(v.isBlank()) << name;
        } else {
            EXPECT_NEAR(v.toDouble(), expected, 1e-9) << name;
        }
    };
    hours("Hrs_trav", c.Hrs_trav);
    hours("Hrs_prime", c.Hrs_prime);

    const QList<db::Row> late =
        rows("Retard.DB", Condition::eq("Num_emp", c.employee) && Condition::eq("Date_ret", date));
    if (c.Min_retard < 0) {
        EXPECT_TRUE(late.isEmpty());
    } else {
        ASSERT_EQ(late.size(), 1);
        EXPECT_EQ(field(late[0], "Retard.DB", "Min_retard").toInt(), c.Min_retard);
        EXPECT_EQ(field(late[0], "Retard.DB", "Num_retard").toInt(), c.Min_retard > 0 ? 1 : 0);
        EXPECT_EQ(field(late[0], "Retard.DB", "Ent_retard").toInt(), c.Ent_retard);
        EXPECT_EQ(field(late[0], "Retard.DB", "Pcn_manque").toInt(), c.Pcn_manque);
    }
    const QList<db::Row> worked =
        rows("Hrsdept.DB", Condition::eq("Num_emp", c.employee) && Condition::eq("Date_per", date));
    if (c.Hrs_trav <= 0) {
        EXPECT_TRUE(worked.isEmpty());
    } else {
        ASSERT_EQ(worked.size(), 1);
        EXPECT_NEAR(field(worked[0], "Hrsdept.DB", "Num_hrs").toDouble(), c.Hrs_trav, 1e-9);
        EXPECT_EQ(field(worked[0], "Hrsdept.DB", "Num_dept").toInt(), c.Num_dept);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Employees, DemoDayTest,
    testing::Combine(
        testing::Values(
            // 7:57 rounds to 8:00; a 28-minute lunch is a break: 10 unpaid minutes past 15 + 3, which
            // are late; 16:31 rounds down to 16:30. 3:59 + 4:21 = 8:20.
            DemoDay{"OrdinaryDay", 102, 0, hm(7, 57), hm(11, 59), hm(12, 27), hm(16, 31), "Q", "Q", 0,
                    25.0 / 3, -1, 10, 0, 10},
            // The end forgotten on Wednesday and keyed in by the supervisor that evening (code 12, 16:30):
            // the end is paid as it stands; the missing punch still counts. 3:58 + 4:22 = 8:20.
            DemoDay{"AuthorisedEnd", 105, 2, hm(7, 55), hm(11, 58), hm(12, 26), hm(16, 30), "Q", "N", 1,
                    25.0 / 3, 0.0, 10, 0, 10},
            // A late start (8:22) that the supervisor authorises that evening (code 1, 08:00): paid from
            // 8:00; the 32-minute lunch is unpaid as punched; 16:29 rounds to 16:30. 4:03 + 3:55 = 7:58.
            DemoDay{"AuthorisedStart", 110, 3, hm(8, 0), hm(12, 3), hm(12, 35), hm(16, 29), "N", "Q", 0,
                    7 + 58 / 60.0, 0.0, -1, 0, 10},
            // Thirty extra minutes keyed in on Friday evening (code 15): 3:59 + 4:20 + 0:30 = 8:49, and 11
            // unpaid minutes of a 29-minute lunch are late.
            DemoDay{"ExtraMinutes", 103, 4, hm(7, 52), hm(11, 59), hm(12, 28), hm(16, 29), "Q", "Q", 0,
                    8 + 49 / 60.0, 0.0, 11, 0, 20},
            // The night shift: 21:53 to 6:35 the next morning is one work date (new day at noon); hour
            // rounding gives 22:00 and 6:15 (past the tolerance 7, the penalty 15); the whole day lies in
            // Monday's premium window 22:00-6:30. 3:57 + 4:06 = 8:03.
            DemoDay{"NightShiftWithPremium", 122, 0, hm(21, 53), hm(1, 57), hm(2, 27), hm(6, 35), "H", "H", 0,
                    8.05, 8.05, 12, 0, 40}),
        testing::Values(StoreKind::Embedded, StoreKind::Server)),
    [](const testing::TestParamInfo<std::tuple<DemoDay, StoreKind>>& info) {
        return std::string(std::get<0>(info.param).name) + storeKindName(std::get<1>(info.param));
    });

class DemoRoadCounts : public DemoRoadTest, public testing::WithParamInterface<StoreKind> {
protected:
    StoreKind storeKind() const override { return GetParam(); }
};

TEST_P(DemoRoadCounts, CountsOfTheRoad) {
    EXPECT_EQ(imported, 1602);
    EXPECT_EQ(refused, 1);  // the line fetched twice
    // The three transactions are keyed in the evening of the day they correct.
    EXPECT_EQ(applied, 3);
    EXPECT_EQ(rejectedRecords, 0);
    const QList<db::Row> extra =
        rows("Import.DB", Condition::eq("Card_id", 5003) && Condition::eq("Id", "A"));
    ASSERT_EQ(extra.size(), 1);
    EXPECT_EQ(field(extra[0], "Import.DB", "Date_trav").toDate().dayOfWeek(), 5);
    EXPECT_TRUE(field(extra[0], "Import.DB", "Field14").isBlank());
    // Every employee of both branches worked every weekday of the two weeks.
    EXPECT_EQ(rows("punch.DB", Condition::eq("Num_succ", 1)).size(), 28 * 10);
    EXPECT_EQ(rows("punch.DB", Condition::eq("Num_succ", 2)).size(), 12 * 10);
}

INSTANTIATE_TEST_SUITE_P(Stores, DemoRoadCounts, testing::Values(StoreKind::Embedded, StoreKind::Server),
                         [](const testing::TestParamInfo<StoreKind>& info) {
                             return storeKindName(info.param);
                         });

}  // namespace
