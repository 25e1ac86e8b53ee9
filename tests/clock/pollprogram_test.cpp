/*
 * Runs the real poll program as a child process and judges it by its exit code, its output, the
 * rows in Import.DB, the data files and what the simulated clocks received. A fixture builds a
 * fresh data folder with three clocks for each test; the test then adds its System.db row, starts
 * simulators or writes settings, and calls runPoll. The settings must exist before the run,
 * because the child finds its alias and port devices only through the file named in
 * CHRONODEX_CONFIG. The test and the child work on the same data folder, so rows are read back
 * through the fixture's own database connection.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <memory>

#include "db/aliasstore.h"
#include "db/database.h"
#include "db/table.h"
#include "simulatorprocess.h"

using chronodex::db::AliasStore;
using chronodex::db::Database;
using chronodex::db::Table;
using chronodex::db::Value;

namespace {

// In "@1001 03030508000" the card is 1001, then come the date 030305, the time 0800 and one more
// digit. The tests count on three records from clock 12 and two from clock 13.
const QByteArrayList kRecords12 = {"@1001 03030508000", "@1002 03030508050", "A55 1002 7 42 03030517301"};
const QByteArrayList kRecords13 = {"@2001 03030508000", "@2002 03030609000"};

struct RunResult {
    // Stays -1 when the program did not start or finish in time; runPoll sets -2 when it crashed.
    int exitCode = -1;
    QString out;
    QString err;
};

// The poll program run as a scheduler runs it: a data folder made by the data engine, the
// alias QTA and the [Ports] section in a settings file of its own, the punch data files in
// a working folder, and the clocks played by simulators on pseudo-terminals.
struct PollProgramFixture : testing::Test {
    // Declared first and so destroyed last: the database and the simulators are gone before the
    // folder is removed.
    QTemporaryDir dir;
    std::unique_ptr<SimulatorProcess> clock12;
    std::unique_ptr<SimulatorProcess> clock13;
    std::unique_ptr<Database> db;

    QString dataFolder() const { return dir.filePath("data"); }
    QString workFolder() const { return dir.filePath("work"); }
    QString settingsFile() const { return dir.filePath("chronodex.ini"); }

    // The data engine's calls give a value that tests true on failure, hence ASSERT_FALSE on
    // success. A fatal failure here keeps the test body from running.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir().mkpath(workFolder()));
        ASSERT_FALSE(Database::createDataFolder(dataFolder()));
        db = std::make_unique<Database>();
        ASSERT_FALSE(db->open(dataFolder()));
        addClock(12, "COM1", true);
        addClock(13, "Com2", true);   // the poll program's own spelling of the port
        addClock(14, "COM3", false);  // never served: no simulator behind it
    }

    // Starts the simulators and names their pseudo-terminals in the settings with the alias.
    void startClocks(const QStringList& faults12 = {}) {
        // May be called again within a test: the new simulators replace the old ones, and the
        // settings are written afresh.
        clock12 = std::make_unique<SimulatorProcess>(kRecords12, faults12);
        clock13 = std::make_unique<SimulatorProcess>(kRecords13);
        ASSERT_TRUE(clock12->started() && clock13->started());
        // The device paths are known only once the simulators run, so the settings come last. The
        // lower-case com2 must still serve the clock whose record says Com2.
        writeSettings(true, {{"COM1", clock12->path()}, {"com2", clock13->path()}});
    }

    void writeSettings(bool withAlias, const QList<std::pair<QString, QString>>& ports = {},
                       const QString& aliasFolder = {}) {
        // Ports and aliases of an earlier call must not survive into this one.
        QFile::remove(settingsFile());
        {
            // QSettings writes its file at the latest when it is destroyed, so this block must end
            // before AliasStore loads the same file. The Ports section must in turn survive the
            // save below, as the poll program needs both.
            QSettings ini(settingsFile(), QSettings::IniFormat);
            ini.beginGroup("Ports");
            for (const auto& [name, device] : ports)
                ini.setValue(name, device);
            ini.endGroup();
        }
        AliasStore aliases(settingsFile());
        ASSERT_FALSE(aliases.load());
        if (withAlias)
            aliases.addStandardAlias("QTA", aliasFolder.isEmpty() ? dataFolder() : aliasFolder, "PARADOX");
        // Added in every case, so a run without the alias QTA still finds a file with an alias
        // whose name merely begins with QTA.
        aliases.addStandardAlias("QTA Export", dir.filePath("export"), "DBASE");
        ASSERT_FALSE(aliases.save());
    }

    // Adds one row through the data engine. A failed ASSERT ends only this helper and marks the
    // test as failed; the calling test goes on.
    void add(const QString& table, const QList<std::pair<QString, Value>>& values) {
        Table t(*db, table);
        ASSERT_FALSE(t.open());
        ASSERT_FALSE(t.append());
        for (const auto& [field, value] : values)
            ASSERT_FALSE(t.setValue(field, value)) << qPrintable(field);
        ASSERT_FALSE(t.post());
    }

    // All clocks share model 0001, so only the branch tells them apart. Filename is relative and
    // thus lands in the working folder that runPoll sets, and the description is the name the memo
    // lines show.
    void addClock(int branch, const QString& port, bool active) {
        add("Poll_setup.db", {{"Num_succ", branch},
                              {"Model", "0001"},
                              {"Desc", QString("Quai %1").arg(branch)},
                              {"Conn_type", "Cable"},
                              {"Port", port},
                              {"Baud", "9600"},
                              {"Parity", "None"},
                              {"Stop_bit", "1"},
                              {"Word_len", "8"},
                              {"Flow", "None"},
                              {"Wait_rx", 100},
                              {"Filename", QString("clock%1.dat").arg(branch)},
                              {"Active", active}});
    }

    void addSystem(int branch, const QString& dateFormat) {
        add("System.db", {{"Num_succ", branch}, {"Date_format", dateFormat}, {"Sys_counter", 1}});
    }

    RunResult runPoll(const QStringList& arguments, int timeScale = 20) {
        QProcess poll;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("CHRONODEX_CONFIG", settingsFile());
        env.insert("CHRONODEX_POLL_TIME_SCALE", QString::number(timeScale));
        // The program must run without a display, as under a scheduler, so nothing of the desktop
        // session running the tests may reach it.
        env.remove("DISPLAY");
        env.remove("QT_QPA_PLATFORM");
        poll.setProcessEnvironment(env);
        poll.setWorkingDirectory(workFolder());
        poll.start(QStringLiteral(POLL_PATH), arguments);
        RunResult result;
        // The limit keeps a hanging program from blocking the whole test run. After the kill the
        // second wait lets the process end before QProcess is destroyed, and the result keeps -1
        // and empty texts.
        if (!poll.waitForFinished(60000)) {
            poll.kill();
            poll.waitForFinished();
            return result;
        }
        // QProcess gives a meaningful exit code only after a normal end, so a crash gets a value
        // of its own.
        result.exitCode = poll.exitStatus() == QProcess::NormalExit ? poll.exitCode() : -2;
        result.out = QString::fromUtf8(poll.readAllStandardOutput());
        result.err = QString::fromUtf8(poll.readAllStandardError());
        return result;
    }

    // Import.DB rows as "branch card yyyy-MM-dd hh:mm Id", as the poll program left them.
    QStringList importRows() {
        QStringList rows;
        Table t(*db, "Import.DB");
        EXPECT_FALSE(t.open());
        // The calls return false on success, hence the negations. An error midway ends the loop as
        // well and shows up as a list that is too short.
        for (bool ok = !t.first(); ok && !t.eof(); ok = !t.next()) {
            // Punch_time is a fraction of a day: 08:05 is 485/1440, about 0.3368. Multiplying back
            // may land just beside 485, so the minutes are rounded before they become a time;
            // cutting them off could show 08:04.
            const double minutes = t.value("Punch_time").toDouble() * 24 * 60;
            rows << QString("%1 %2 %3 %4 %5")
                        .arg(t.value("Num_succ").toInt())
                        .arg(t.value("Card_id").toInt())
                        .arg(t.value("Date_trav").toDate().toString(Qt::ISODate))
                        .arg(QTime(0, 0).addSecs(qRound(minutes) * 60).toString("hh:mm"))
                        .arg(t.value("Id").toText());
        }
        return rows;
    }

    QStringList dataFileLines(const QString& path) const {
        QFile file(path);
        // A missing file gives one telling line, which fails the comparisons below with a readable
        // text and cannot pass for an empty file.
        if (!file.open(QIODevice::ReadOnly))
            return {"<missing>"};
        // Every line is expected to end with CR LF, so the last piece after the split is empty and
        // is removed. An empty file gives an empty list.
        QStringList lines = QString::fromLatin1(file.readAll()).split("\r\n");
        lines.removeLast();  // after the last CR LF
        return lines;
    }

    QStringList archiveFiles() const {
        // Sorted by name, so an archive of branch 12 comes before one of branch 13. A folder that
        // does not exist gives an empty list.
        return QDir(QDir(workFolder()).filePath("Archive")).entryList(QDir::Files, QDir::Name);
    }
};

using PollStar = PollProgramFixture;

TEST_F(PollStar, FetchesEveryActiveClockIntoImportAndDataFiles) {
    // Only branch 12 gets a System.db row, yet both active clocks are expected to be served.
    addSystem(12, "m/j/a");
    startClocks();
    const RunResult run = runPoll({"*"});
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.out + run.err);

    // Record dates are read through the month-first format without swapping day and month.
    EXPECT_EQ(importRows(), (QStringList{"12 1001 2003-03-05 08:00 @", "12 1002 2003-03-05 08:05 @",
                                         "12 1002 2003-03-05 17:30 A", "13 2001 2003-03-05 08:00 @",
                                         "13 2002 2003-03-06 09:00 @"}));

    const QDir work(workFolder());
    // "A55 1002 7 42 03030517301" becomes A, the date 030305, the time 1730, the closing digit 1,
    // then 55, 1002, 7 and 42. The @ records lack the other numbers and show 0 or an empty field
    // in their places.
    EXPECT_EQ(dataFileLines(work.filePath("clock12.dat")),
              (QStringList{R"("@","001","12","030305","0800","0","0","1001","0","","0","","","")",
                           R"("@","001","12","030305","0805","0","0","1002","0","","0","","","")",
                           R"("A","001","12","030305","1730","1","55","1002","7","42","0","","","")"}));
    EXPECT_EQ(dataFileLines(work.filePath("clock13.dat")).size(), 2);
    // Clock 14 is set up but not active, so not even an empty file may appear for it.
    EXPECT_FALSE(work.exists("clock14.dat"));

    const QStringList archives = archiveFiles();
    // One archive for each clock served, named by the branch, six digits and two to four more.
    ASSERT_EQ(archives.size(), 2);
    const QRegularExpression pollArchiveName(R"(^1[23]-\d{6}-\d{2,4}\.dat$)");
    for (const QString& name : archives)
        EXPECT_TRUE(pollArchiveName.match(name).hasMatch()) << qPrintable(name);
    // The first archive is that of clock 12 thanks to the sorting. Both files hold the same lines
    // because this is the first run in a fresh folder.
    EXPECT_EQ(dataFileLines(work.filePath("Archive/" + archives.at(0))),
              dataFileLines(work.filePath("clock12.dat")));

    EXPECT_TRUE(run.out.contains("Essai #1  Poincon : Quai 12  Port : COM1  Baud : 9600"));
    // The setup row spells the port Com2; the memo shows it in capitals.
    EXPECT_TRUE(run.out.contains("Essai #1  Poincon : Quai 13  Port : COM2  Baud : 9600"));
    EXPECT_TRUE(run.out.contains("Total de poincons = 3 temps = "));
    EXPECT_TRUE(run.out.contains("Total de poincons = 2 temps = "));
    EXPECT_FALSE(run.out.contains("Quai 14"));
    // A simulator logs the EOT when it reads it, which may be after poll has ended; it ends
    // once it has.
    EXPECT_TRUE(clock12->waitForEnd());
    EXPECT_TRUE(clock13->waitForEnd());
    // One enquiry brings over all the records, and the EOT closes the exchange.
    EXPECT_EQ(clock12->received(), (QByteArrayList{"?001", "<EOT>"}));
    EXPECT_EQ(clock13->received(), (QByteArrayList{"?001", "<EOT>"}));
}

// "Impossible d'ouvrir le port" alone does not tell a wrong mapping from a missing device: the
// run names the port, the device it maps to and the system's reason, in the memo and on stderr.
TEST_F(PollStar, PortThatCannotOpenIsNamedWithItsDevice) {
    addSystem(12, "j-m-a");
    const QString missing = dir.filePath("no-such-tty");
    // No simulator is started: COM1 leads to a path that does not exist, so the open itself must
    // fail.
    writeSettings(true, {{"COM1", missing}});
    const RunResult run = runPoll({"1", "12", "0001"});
    EXPECT_EQ(run.exitCode, 1) << qPrintable(run.out + run.err);
    const QString line = "Port COM1 (périphérique " + missing + ") : ";
    EXPECT_TRUE(run.out.contains(line)) << qPrintable(run.out);
    EXPECT_TRUE(run.err.contains("poll: " + line)) << qPrintable(run.err);
}

TEST_F(PollStar, SecondRunAddsNoDuplicateRows) {
    addSystem(12, "j-m-a");
    startClocks();
    ASSERT_EQ(runPoll({"*"}).exitCode, 0);
    // Fresh simulators offer the same records once more, as if the clocks had not forgotten them.
    startClocks();
    const RunResult again = runPoll({"*"});
    ASSERT_EQ(again.exitCode, 0) << qPrintable(again.out + again.err);
    // Still the five rows of the first run, although the memo counts three punches for clock 12
    // again: its total counts records received, not rows added.
    EXPECT_EQ(importRows().size(), 5);
    EXPECT_TRUE(again.out.contains("Total de poincons = 3 temps = "));
}

// Runs SQL on the data folder's store behind the data engine's back, to damage it as an older
// program or a failing disk could.
void execOnStore(const QString& folder, const char* sql) {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(QDir(folder).filePath(Database::kStoreFileName).toUtf8().constData(), &raw),
              SQLITE_OK);
    // SQLite allocates the message only on an error, and it must be released with sqlite3_free,
    // which accepts a null pointer.
    char* message = nullptr;
    const int rc = sqlite3_exec(raw, sql, nullptr, nullptr, &message);
    EXPECT_EQ(rc, SQLITE_OK) << (message ? message : "");
    sqlite3_free(message);
    sqlite3_close(raw);
}

// The clock hands over its records and forgets them: one that the store refuses is only in the
// data files, and the run must say so and fail rather than end as if all were well.
TEST_F(PollStar, RecordsTheStoreRefusesAreNamedAndTheRunFails) {
    addSystem(12, "j-m-a");
    // The trigger refuses only card 1002, which is two of clock 12's three records. Card 1001 must
    // still be stored, so one refusal may not stop the records around it.
    execOnStore(dataFolder(),
                "CREATE TRIGGER refuse1002 BEFORE INSERT ON \"Import\" WHEN NEW.\"Card_id\" = 1002 "
                "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END");
    startClocks();
    const RunResult run = runPoll({"*"});
    EXPECT_EQ(run.exitCode, 1) << qPrintable(run.out + run.err);
    EXPECT_EQ(importRows(), (QStringList{"12 1001 2003-03-05 08:00 @", "13 2001 2003-03-05 08:00 @",
                                         "13 2002 2003-03-06 09:00 @"}));
    EXPECT_TRUE(
        QRegularExpression(
            R"(Poinçon non enregistré \(.*Import\.DB.*disk I/O error\) : "@","001","12","030305","0805")")
            .match(run.out)
            .hasMatch())
        << qPrintable(run.out);
    EXPECT_TRUE(run.out.contains(R"(: "A","001","12","030305","1730")")) << qPrintable(run.out);
    // The multiline option lets the anchors match at each line of the output, so the message must
    // fill a line of its own. It has to give the number of lost rows, the clock, and both files
    // that still hold the punches.
    EXPECT_TRUE(QRegularExpression(
                    "^2 poinçons reçus du poinçon Quai 12 ne sont pas dans Import.DB : ils restent dans les "
                    "fichiers de données .*clock12.dat et .*Archive/12-.*\\.dat$",
                    QRegularExpression::MultilineOption)
                    .match(run.out)
                    .hasMatch())
        << qPrintable(run.out);
    // The data file keeps all three records, including the two that the store refused.
    EXPECT_EQ(dataFileLines(QDir(workFolder()).filePath("clock12.dat")).size(), 3);
    // The other clock was served as usual.
    EXPECT_TRUE(run.out.contains("Total de poincons = 2 temps = "));
}

// A table that lacks a field would refuse every record after the clock has handed it over: the
// start-up check finds it before any clock is called.
TEST_F(PollStar, ATableLackingAFieldStopsTheRunBeforeAnyClock) {
    addSystem(12, "j-m-a");
    // The table itself stays, so a check that it merely exists would not notice the damage.
    execOnStore(dataFolder(), "ALTER TABLE \"Import\" DROP COLUMN \"Field13\"");
    startClocks();
    const RunResult run = runPoll({"*"});
    // A start-up refusal ends with 3, unlike the 1 of a run that called its clocks and lost
    // records.
    EXPECT_EQ(run.exitCode, 3) << qPrintable(run.out + run.err);
    EXPECT_TRUE(run.err.contains("Import.DB")) << qPrintable(run.err);
    EXPECT_TRUE(run.err.contains("Field13")) << qPrintable(run.err);
    // Not even the enquiry was sent, so the clock still holds its records.
    EXPECT_TRUE(clock12->received().isEmpty());
    EXPECT_TRUE(archiveFiles().isEmpty());
}

struct OneClockCase {
    const char* name;
    QStringList arguments;
    QStringList faults;  // of the clock of branch 12
    int exitCode;
    QString outPattern;              // a line of standard output, as a regular expression
    QByteArrayList clock12Receives;  // empty: not looked at
    // Expected number of rows in Import.DB after the run; only the fetching case adds any.
    int importRows;
    int timeScale;
};

class PollOneClock : public PollProgramFixture, public testing::WithParamInterface<OneClockCase> {};

TEST_P(PollOneClock, RunsTheOperationOnTheClockOfBranchAndModel) {
    const OneClockCase& c = GetParam();
    // The System.db row is for branch 13 while the cases call the clock of branch 12, so a program
    // that took the cards of the called clock's branch would be caught.
    addSystem(13, "a/m/j");  // the supervisor cards come from the branch of System.db
    add("Card.DB", {{"Num_succ", 13}, {"Num_emp", 1}, {"Num_car", 11}, {"Succ_rsp", 13}, {"CSuper", true}});
    add("Card.DB", {{"Num_succ", 13}, {"Num_emp", 2}, {"Num_car", 22}, {"Succ_rsp", 13}, {"CSuper", true}});
    // Card 99 belongs to branch 12 and must not be sent: the supervisor case expects 11 and 22
    // only, followed by a packet with a blank in place of a card.
    add("Card.DB", {{"Num_succ", 12}, {"Num_emp", 3}, {"Num_car", 99}, {"Succ_rsp", 12}, {"CSuper", true}});
    startClocks(c.faults);

    const RunResult run = runPoll(c.arguments, c.timeScale);
    EXPECT_EQ(run.exitCode, c.exitCode) << qPrintable(run.out + run.err);
    const QRegularExpression pattern(c.outPattern, QRegularExpression::MultilineOption);
    EXPECT_TRUE(pattern.match(run.out).hasMatch()) << qPrintable(run.out);
    if (!c.clock12Receives.isEmpty()) {
        // The simulator may log the EOT after the program has ended, so its list is complete only
        // once it has ended too.
        EXPECT_TRUE(clock12->waitForEnd());
        EXPECT_EQ(clock12->received(), c.clock12Receives);
    }
    // Clock 13 has the same model, so this shows that the branch takes part in the choice.
    EXPECT_TRUE(clock13->received().isEmpty());
    EXPECT_EQ(importRows().size(), c.importRows);
}

// Each case gives the operation, the branch and the model as arguments. Operation 1 fetches the
// punches, 2 sends the supervisor cards and 3 sets the time. An unknown model and a clock that
// stays silent both end with 1, the latter after a third attempt, and neither leaves a row behind.
INSTANTIATE_TEST_SUITE_P(
    Cases, PollOneClock,
    testing::Values(
        OneClockCase{"Fetch",
                     {"1", "12", "0001"},
                     {},
                     0,
                     "^Total de poincons = 3 temps = \\d+$",
                     {"?001", "<EOT>"},
                     3,
                     20},
        OneClockCase{"SupervisorCardsOfTheSystemBranch",
                     {"2", "12", "0001"},
                     {},
                     0,
                     "^2 Cartes envoyes au poincon$",
                     {"?001", ">060811", ">060922", ">0611 ", "<EOT>"},
                     0,
                     20},
        OneClockCase{"TimeShownInTheInstallationFormat",
                     {"3", "12", "0001"},
                     {},
                     0,
                     "^La nouvelle date et heure sont : \\d\\d/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d$",
                     {},
                     0,
                     20},
        OneClockCase{
            "UnknownModel", {"1", "12", "0009"}, {}, 1, "^Numéro de succursale invalid 0009$", {}, 0, 20},
        OneClockCase{"ClockThatNeverAnswers",
                     {"1", "12", "0001"},
                     {"--no-answer"},
                     1,
                     "^Essai #3  Poincon : Quai 12",
                     {},
                     0,
                     100}),
    [](const testing::TestParamInfo<OneClockCase>& info) { return std::string(info.param.name); });

// One call that must be refused before any clock is served, with the settings it runs under and
// the text expected on standard error.
struct RefusalCase {
    const char* name;
    QStringList arguments;
    const char* settings;  // "alias", "none" (no alias QTA), "empty" (QTA names a folder without data)
    int exitCode;
    QString errPart;
};

class PollRefuses : public PollProgramFixture, public testing::WithParamInterface<RefusalCase> {};

TEST_P(PollRefuses, WithAClearMessageAndNoWork) {
    const RefusalCase& c = GetParam();
    const QString settings = QLatin1String(c.settings);
    // "empty" keeps the alias but points it at a folder that was never created, which must be told
    // apart from having no alias at all.
    if (settings == "empty")
        writeSettings(true, {}, dir.filePath("nothing-here"));
    else
        writeSettings(settings == "alias");
    const RunResult run = runPoll(c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_TRUE(run.err.contains(c.errPart)) << qPrintable(run.err);
    // The refusal goes to standard error alone; standard output, which carries the memo in a
    // normal run, stays empty.
    EXPECT_TRUE(run.out.isEmpty()) << qPrintable(run.out);
    EXPECT_TRUE(archiveFiles().isEmpty());
}

// Exit code 3 stands for data that cannot be reached and 2 for a call the program does not accept.
// The interactive case has a valid alias and still ends with 2, because without arguments a window
// would be needed.
INSTANTIATE_TEST_SUITE_P(
    Cases, PollRefuses,
    testing::Values(RefusalCase{"NoAlias", {"*"}, "none", 3, "l'alias QTA n'est pas défini"},
                    RefusalCase{"AliasWithoutData", {"1", "12", "0001"}, "empty", 3, "nothing-here"},
                    RefusalCase{
                        "Interactive", {}, "alias", 2, "la liste des horloges s'ouvre dans une fenêtre"},
                    RefusalCase{"BranchNoNumber", {"1", "x12", "0001"}, "alias", 2, "« x12 »"}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

}  // namespace

// This program has its own main because Qt expects an application object, which must outlive every
// test that uses Qt. InitGoogleTest then takes its own options out of the arguments.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
