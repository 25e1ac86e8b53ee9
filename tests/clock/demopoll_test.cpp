#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <memory>

#include "clirunner.h"
#include "clock/pollworker.h"
#include "core/demoinstallation.h"
#include "db/database.h"
#include "db/table.h"
#include "import/importdatafile.h"
#include "simulatorprocess.h"

using chronodex::db::Condition;
using chronodex::db::Database;
using chronodex::db::Table;

namespace {

// One clock of the demo: its port, branch and model, and how many punches of the two weeks it holds.
struct DemoClockCase {
    const char* name;
    const char* port;
    int branch;
    const char* model;
    int punches;
};

// The lines of the demo's archive files, one of them fetched twice.
constexpr int kArchiveLines = 1603;

// A fresh demo, made as scripts/run.sh makes it, polled as the main program's automatic run does
// it (the clock of the selected branch and model, without a window), from the simulated clock
// that the demo's records file describes. The working folder stands for the demo's own folder.
class DemoPollTest : public testing::TestWithParam<DemoClockCase> {
protected:
    QTemporaryDir dir;
    std::unique_ptr<SimulatorProcess> clock;
    Database db;

    QString settingsFile() const { return dir.filePath("chronodex.ini"); }
    QString dataFolder() const { return dir.filePath("demo/data"); }
    QString workFolder() const { return dir.filePath("work"); }

    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir().mkpath(workFolder()));
        const auto init = chronodex::testing::runCli(
            {"init", dataFolder(), "--export", dir.filePath("demo/export"), "--demo"},
            {.configFile = settingsFile(), .workingDirectory = workFolder()});
        ASSERT_EQ(init.status, 0) << init.err.toStdString();
        // Making the demo writes nothing where it was started.
        ASSERT_TRUE(filesUnder(workFolder()).isEmpty()) << filesUnder(workFolder()).join(' ').toStdString();
        ASSERT_FALSE(db.open(dataFolder()));
    }

    // The simulator as scripts/run.sh starts it: the records of the file, the options of its
    // header, and its pseudo-terminal named for the clock's port in the settings.
    void startClock(const QString& port) {
        QFile file(chronodex::core::DemoInstallation::clockRecordsPath(dataFolder(), port));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        QByteArrayList records;
        QStringList options;
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (line.startsWith("# options:"))
                options = QString::fromLatin1(line.mid(10)).split(' ', Qt::SkipEmptyParts);
            else if (!line.isEmpty() && !line.startsWith('#'))
                records.append(line);
        }
        ASSERT_EQ(records.size(), GetParam().punches);
        clock = std::make_unique<SimulatorProcess>(records, options);
        ASSERT_TRUE(clock->started());
        QSettings ini(settingsFile(), QSettings::IniFormat);
        ini.setValue("Ports/" + port, clock->path());
        ini.sync();
        ASSERT_EQ(ini.status(), QSettings::NoError);
        qputenv("CHRONODEX_CONFIG", settingsFile().toLocal8Bit());
    }

    void TearDown() override { qunsetenv("CHRONODEX_CONFIG"); }

    static QStringList filesUnder(const QString& folder) {
        QStringList files;
        QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(QDir(folder).relativeFilePath(it.next()));
        files.sort();
        return files;
    }

    std::int64_t imported(int branch) {
        Table t(db, "Import.DB");
        EXPECT_FALSE(t.open());
        EXPECT_FALSE(t.setFilter(Condition::eq("Num_succ", branch)));
        return t.recordCount();
    }
};

TEST_P(DemoPollTest, TheClockHandsOverThePunchesOfItsArchiveFiles) {
    const DemoClockCase& c = GetParam();
    startClock(c.port);

    chronodex::clock::PollJob job;
    job.kind = chronodex::clock::PollJob::Kind::MainProgram;
    job.branch = c.branch;
    job.model = c.model;
    job.storeFolder = dataFolder();
    job.options.dataFolder = workFolder();
    job.options.SelSucc = c.branch;
    job.timeScale = 5;  // the closing pause and the reply time-outs, shorter; the clock answers at once
    QStringList errors;
    chronodex::clock::PollWorker worker;
    QObject::connect(&worker, &chronodex::clock::PollWorker::errorShown,
                     [&errors](const QString& text) { errors.append(text); });
    bool done = false;
    QObject::connect(&worker, &chronodex::clock::PollWorker::finished, [&done](bool ok) { done = ok; });
    ASSERT_TRUE(worker.start(job));
    worker.waitForEnd();
    EXPECT_TRUE(done) << errors.join('\n').toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_EQ(imported(c.branch), c.punches);

    // The poll's data files are all that lands in the working folder.
    const QStringList written = filesUnder(workFolder());
    ASSERT_EQ(written.size(), 3) << written.join(' ').toStdString();
    EXPECT_EQ(written[0], "Archive");
    EXPECT_TRUE(written[1].startsWith(QString("Archive/%1-").arg(c.branch))) << written[1].toStdString();
    QFile current(QDir(workFolder()).filePath(written[2]));
    ASSERT_TRUE(current.open(QIODevice::ReadOnly)) << written[2].toStdString();
    EXPECT_EQ(current.readAll().count('\n'), c.punches);

    // Importing the demo's archive files afterwards finds every punch of this clock already
    // there, key for key, and every other punch new (but the second copy of the line fetched
    // twice).
    chronodex::import::ImportDataFile importer(db);
    importer.setRejectFilePath(dir.filePath("Reject.dat"));
    const QDir archive(QDir(dataFolder()).filePath("Archive"));
    int refused = 0, added = 0;
    for (const QString& name : archive.entryList({"*.dat"}, QDir::Files, QDir::Name)) {
        ASSERT_TRUE(importer.ImportData(archive.filePath(name))) << importer.lastError().toStdString();
        refused += importer.refused();
        added += importer.imported();
    }
    EXPECT_EQ(refused, c.punches + 1);
    EXPECT_EQ(added, kArchiveLines - c.punches - 1);
}

INSTANTIATE_TEST_SUITE_P(Clocks, DemoPollTest,
                         testing::Values(DemoClockCase{"DayShiftCable", "COM1", 1, "JOUR", 882},
                                         DemoClockCase{"NightShiftCable", "COM2", 1, "NUIT", 240},
                                         DemoClockCase{"SecondBranchModem", "COM3", 2, "PERS", 480}),
                         [](const testing::TestParamInfo<DemoClockCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
