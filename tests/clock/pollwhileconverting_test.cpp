#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <memory>

#include "clirunner.h"
#include "db/database.h"
#include "db/table.h"
#include "punch/converttopunch.h"
#include "simulatorprocess.h"
#include "testpaths.h"
#include "teststore.h"

using chronodex::db::Catalogue;
using chronodex::db::Condition;
using chronodex::db::Database;
using chronodex::db::Row;
using chronodex::db::Table;
using chronodex::db::TableDef;
using chronodex::db::Transaction;
using chronodex::testing::CliRun;

namespace {

const QByteArrayList kClockRecords = {"@1001 03030508000", "@1002 03030508050", "@1003 03030517301"};
const QDate kFirstDate(2024, 1, 8);
const double kPunchTimes[] = {8.0 / 24, 12.0 / 24, 12.5 / 24, 16.5 / 24};

// The unattended poll program fetching a clock while a workstation converts a long period of
// the same branch, on each kind of store: both must end well, and neither may lose what the
// other wrote. The conversion takes its write lock date by date; the poll appends between.
class PollWhileConverting : public ::testing::TestWithParam<StoreKind> {
protected:
    QTemporaryDir dir;
    std::unique_ptr<TestStore> store;
    std::unique_ptr<SimulatorProcess> clock;
    Database db;
    int branchOneCards = 0;
    // Long enough for the two programs to be at work together for a good while: the embedded
    // store converts a date in a few milliseconds, the server in tens.
    int m_dates = 120;

    QString settingsFile() const { return dir.filePath("chronodex.ini"); }
    QString workFolder() const { return dir.filePath("work"); }

    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir().mkpath(workFolder()));
        m_dates = GetParam() == StoreKind::Embedded ? 720 : 120;
        store = std::make_unique<TestStore>(GetParam(), dir.filePath("demo"));
        if (!store->skipReason().isEmpty())
            GTEST_SKIP() << store->skipReason().toStdString();
        const CliRun init = cli(QStringList{"init"} << store->initArguments() << "--export"
                                                    << dir.filePath("demo/export") << "--demo");
        ASSERT_EQ(init.status, 0) << init.err.toStdString();
        ASSERT_FALSE(db.open(store->location()));
        keepOneClock();
        addImportedPunches();
    }

    CliRun cli(const QStringList& args) {
        return chronodex::testing::runCli(args,
                                          {.configFile = settingsFile(), .workingDirectory = workFolder()});
    }

    // The demo's first clock of branch 1 is the simulator; the other two are set aside.
    void keepOneClock() {
        Table clocks(db, "Poll_setup.db");
        ASSERT_FALSE(clocks.open());
        for (bool ok = !clocks.first(); ok && !clocks.eof(); ok = !clocks.next()) {
            const bool served =
                clocks.value("Num_succ").toInt() == 1 && clocks.value("Model").toText() == "JOUR";
            ASSERT_FALSE(clocks.edit());
            ASSERT_FALSE(clocks.setValue("Active", served));
            ASSERT_FALSE(clocks.setValue("Filepath", QString()));
            ASSERT_FALSE(clocks.post());
        }
    }

    // Four punches a date for every card of branch 1 over the period, appended in one go.
    void addImportedPunches() {
        Table cards(db, "Card.DB");
        ASSERT_FALSE(cards.open());
        ASSERT_FALSE(cards.setFilter(Condition::eq("Num_succ", 1)));
        QList<Row> cardRows;
        ASSERT_FALSE(cards.fetchAll(&cardRows));
        branchOneCards = int(cardRows.size());
        ASSERT_GT(branchOneCards, 10);
        const TableDef& def = *Catalogue::find(u"Import.DB");
        const int cardField = cards.def().fieldIndex(u"Num_car");
        QList<Row> rows;
        for (int d = 0; d < m_dates; ++d)
            for (const Row& card : std::as_const(cardRows))
                for (double at : kPunchTimes) {
                    Row row;
                    row.values.resize(def.fields.size());
                    row.values[def.fieldIndex(u"Num_succ")] = 1;
                    row.values[def.fieldIndex(u"Card_id")] = card.values[cardField];
                    row.values[def.fieldIndex(u"Date_trav")] = kFirstDate.addDays(d);
                    row.values[def.fieldIndex(u"Punch_time")] = at;
                    row.values[def.fieldIndex(u"Id")] = QStringLiteral("@");
                    rows.append(std::move(row));
                }
        Transaction tx(db);
        ASSERT_FALSE(tx.beginError());
        ASSERT_FALSE(db.insertRows(def, rows));
        ASSERT_FALSE(tx.commit());
    }

    void mapClockPort() {
        clock = std::make_unique<SimulatorProcess>(kClockRecords);
        ASSERT_TRUE(clock->started());
        QSettings ini(settingsFile(), QSettings::IniFormat);
        ini.setValue("Ports/COM1", clock->path());
    }

    std::int64_t count(const char* table, const Condition& where) {
        Table t(db, table);
        EXPECT_FALSE(t.open());
        EXPECT_FALSE(t.setFilter(where));
        return t.recordCount();
    }
};

TEST_P(PollWhileConverting, BothEndWellAndNothingIsLost) {
    mapClockPort();
    QProcess poll;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("CHRONODEX_CONFIG", settingsFile());
    // Fast enough to keep the test short, slow enough that the clock's replies are never late
    // on a loaded machine (a 10-second reply time-out lasts 2 seconds).
    env.insert("CHRONODEX_POLL_TIME_SCALE", "5");
    env.remove("DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    poll.setProcessEnvironment(env);
    poll.setWorkingDirectory(workFolder());

    // The workstation's conversion runs here; the poll program starts once the first date is
    // converted, and the last date waits for the poll to end, so that the whole poll falls
    // inside the conversion whatever the relative speed of the two programs.
    const QDate lastDate = kFirstDate.addDays(m_dates - 1);
    chronodex::punch::ConvertToPunch conversion(db);
    chronodex::db::PeriodChoice period;
    period.branch = 1;
    period.firstDate = kFirstDate;
    period.lastDate = lastDate;
    conversion.setPeriod(period);
    conversion.setToday(lastDate.addDays(1));
    bool pollEnded = false;
    QObject::connect(&conversion, &chronodex::punch::ConvertToPunch::dateConverted, [&](const QDate& date) {
        if (date == kFirstDate)
            poll.start(QStringLiteral(POLL_PATH), {"*"});
        else if (date == lastDate.addDays(-1))
            pollEnded = poll.waitForFinished(120000);
    });
    const bool converted = conversion.Convert();
    EXPECT_TRUE(converted) << conversion.lastError().toStdString();
    ASSERT_TRUE(pollEnded) << "the poll did not end within two minutes";
    EXPECT_EQ(poll.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(poll.exitCode(), 0) << poll.readAllStandardOutput().toStdString()
                                  << poll.readAllStandardError().toStdString();
    EXPECT_EQ(conversion.datesConverted(), m_dates);

    // Every record the clock handed over is stored, once.
    EXPECT_EQ(count("Import.DB", Condition::eq("Date_trav", QDate(2003, 3, 5))), kClockRecords.size());
    // The simulator writes down the end of the dialogue when it reads it, maybe after the poll.
    EXPECT_TRUE(clock->waitForEnd());
    EXPECT_EQ(clock->received(), (QByteArrayList{"?001", "<EOT>"}));
    // Every punch day the conversion wrote is there.
    const Condition inPeriod =
        Condition::eq("Num_succ", 1) && Condition::between("Date_trav", kFirstDate, lastDate);
    EXPECT_EQ(count("punch.DB", inPeriod), conversion.punchDaysWritten());
    EXPECT_EQ(conversion.punchDaysWritten(), m_dates * branchOneCards);
}

INSTANTIATE_TEST_SUITE_P(Stores, PollWhileConverting,
                         ::testing::Values(StoreKind::Embedded, StoreKind::Server),
                         [](const ::testing::TestParamInfo<StoreKind>& info) {
                             return storeKindName(info.param);
                         });

}  // namespace
