// A closing killed at any moment: its closed dates and its journal entry are stored together or
// not at all. On both stores: a server rolls back the transaction of a connection that went away.
#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <memory>

#include "clirunner.h"
#include "testpaths.h"
#include "teststore.h"

namespace {

using chronodex::testing::CliRun;

const QStringList kYear = {"--branch", "1", "--from", "2026-01-01", "--to", "2026-12-31"};
constexpr int kDays = 365;

class CliKilledClosing : public ::testing::TestWithParam<StoreKind> {
protected:
    void SetUp() override {
        store = std::make_unique<TestStore>(GetParam(), dir.path());
        if (!store->skipReason().isEmpty())
            GTEST_SKIP() << store->skipReason().toStdString();
        const CliRun init =
            cli(QStringList{"init"} << store->initArguments() << "--export" << dir.filePath("export"));
        ASSERT_EQ(init.status, 0) << init.err.toStdString();
    }
    CliRun cli(const QStringList& args) {
        return chronodex::testing::runCli(args, {.configFile = dir.filePath("chronodex.ini")});
    }
    int closedDates() {
        const CliRun dump = cli({"dump", "Cloture.DB"});
        EXPECT_EQ(dump.status, 0) << dump.err.toStdString();
        return int(dump.out.count('\n')) - 1;  // the header line
    }
    QJsonArray closings() {
        const CliRun r = cli({"journal", "--operation", "Clôture", "--json"});
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        return QJsonDocument::fromJson(r.out.toUtf8()).array();
    }
    // Starts a closing of the year and kills it `delayUs` microseconds after it has started; the
    // child may have ended by then.
    void closeAndKill(qint64 delayUs) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("CHRONODEX_CONFIG", dir.filePath("chronodex.ini"));
        child.setProcessEnvironment(env);
        child.start(QStringLiteral(CHRONODEX_BINARY_DIR "/programs/cli/chronodex-cli"),
                    QStringList{"close"} << kYear << "--reason"
                                         << "paie");
        ASSERT_TRUE(child.waitForStarted(60000));
        // The wait picks the point of the kill; nothing is synchronised by it: the check below
        // holds wherever the child stood.
        QThread::usleep(quint64(delayUs));
        ::kill(pid_t(child.processId()), SIGKILL);
        ASSERT_TRUE(child.waitForFinished(60000));
    }
    QTemporaryDir dir;
    std::unique_ptr<TestStore> store;
};

TEST_P(CliKilledClosing, TheDatesAndTheirEntryAreStoredTogetherOrNotAtAll) {
    // A whole closing first, to learn how long one takes here: the kills fall across that time.
    QElapsedTimer timer;
    timer.start();
    ASSERT_EQ(cli(QStringList{"close"} << kYear << "--reason"
                                       << "paie")
                  .status,
              0);
    const qint64 wholeUs = std::max<qint64>(timer.nsecsElapsed() / 1000, 1000);
    ASSERT_EQ(closedDates(), kDays);
    ASSERT_EQ(closings().size(), 1);
    ASSERT_EQ(cli(QStringList{"reopen"} << kYear << "--reason"
                                        << "essai")
                  .status,
              0);

    int entries = 1;
    int completed = 0;
    for (int run = 0; run < 12; ++run) {
        SCOPED_TRACE(run);
        const qint64 delay = QRandomGenerator::global()->bounded(wholeUs + 1);
        ASSERT_NO_FATAL_FAILURE(closeAndKill(delay));
        const int dates = closedDates();
        const QJsonArray journal = closings();
        EXPECT_TRUE(dates == 0 || dates == kDays)
            << dates << " dates closed, killed after " << delay << " µs";
        if (dates == kDays) {
            ++entries;
            ++completed;
            ASSERT_EQ(journal.size(), entries);
            EXPECT_EQ(journal.last()["count"].toInt(), kDays);
            ASSERT_EQ(cli(QStringList{"reopen"} << kYear << "--reason"
                                                << "essai")
                          .status,
                      0);
        } else {
            ASSERT_EQ(journal.size(), entries) << "an entry without its dates";
        }
    }
    // Not an assertion on speed: how many kills came too late is only reported.
    RecordProperty("completed", completed);
}

INSTANTIATE_TEST_SUITE_P(Stores, CliKilledClosing, ::testing::Values(StoreKind::Embedded, StoreKind::Server),
                         [](const ::testing::TestParamInfo<StoreKind>& info) {
                             return storeKindName(info.param);
                         });

}  // namespace
