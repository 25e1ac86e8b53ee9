#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <functional>

#include "clirunner.h"
#include "db/database.h"
#include "db/periodchoice.h"
#include "db/table.h"

namespace {

using chronodex::testing::CliRun;

// What every command of chronodex-cli shares: one parser (the same faults refused with the same
// messages and statuses), the selection of the command line, --json with the failure's reason, the
// installation's language and nothing of Qt's own on the output.
class CliCommandLine : public ::testing::Test {
protected:
    CliRun cli(const QStringList& args) {
        return chronodex::testing::runCli(
            args, {.configFile = dir.filePath("chronodex.ini"), .workingDirectory = dir.path()});
    }
    static QJsonObject json(const CliRun& run) { return QJsonDocument::fromJson(run.out.toUtf8()).object(); }

    // The demo installation with its punch data files imported.
    void demoWithPunches() {
        ASSERT_EQ(cli({"init", dir.filePath("demo/data"), "--export", dir.filePath("demo/export"), "--demo"})
                      .status,
                  0);
        const QDir archive(dir.filePath("demo/data/Archive"));
        QStringList files;
        for (const QString& name : archive.entryList({"*.dat"}, QDir::Files, QDir::Name))
            files << archive.filePath(name);
        ASSERT_FALSE(files.isEmpty());
        const CliRun imported = cli(QStringList{"import"} << files);
        ASSERT_EQ(imported.status, 0) << imported.err.toStdString();
    }

    // Changes the stored selection or the language the way the program's windows store them.
    void withStore(const std::function<void(chronodex::db::Database&)>& change) {
        chronodex::db::Database db;
        ASSERT_FALSE(db.open(dir.filePath("demo/data")));
        change(db);
    }

    int importMarkedE() {
        const CliRun dump = cli({"dump", "Import.DB", "--where", "Field14=E"});
        EXPECT_EQ(dump.status, 0) << dump.err.toStdString();
        return int(dump.out.count('\n')) - 1;  // the header line
    }

    QTemporaryDir dir;
};

struct UsageCase {
    const char* name;
    QStringList args;
    const char* message;
};

class CliUsage : public CliCommandLine, public ::testing::WithParamInterface<UsageCase> {};

// A usage error ends with 2 before anything is read or written, names what was wrong, and with
// --json says so on standard output too.
TEST_P(CliUsage, RefusedWithStatusTwo) {
    const CliRun run = cli(GetParam().args);
    EXPECT_EQ(run.status, 2) << run.out.toStdString() << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QString::fromUtf8(GetParam().message))) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath("chronodex.ini"))) << "a refused command wrote the settings";
    // --json goes before the option at fault, which may be the last one (its value missing).
    QStringList withJson = GetParam().args;
    withJson.insert(withJson.first() == "backup" ? 2 : 1, "--json");
    const CliRun asJson = cli(withJson);
    EXPECT_EQ(asJson.status, 2);
    const QJsonObject o = json(asJson);
    EXPECT_FALSE(o.value("ok").toBool(true)) << asJson.out.toStdString();
    EXPECT_EQ(o.value("status").toInt(), 2);
    EXPECT_TRUE(o.value("error").toString().contains(QString::fromUtf8(GetParam().message)))
        << asJson.out.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    EveryCommand, CliUsage,
    ::testing::Values(
        UsageCase{"InitUnknown", {"init", "x", "--bogus"}, "option inconnue --bogus"},
        UsageCase{"InitExportMissing", {"init", "x", "--export"}, "--export demande une valeur"},
        UsageCase{"InitStray", {"init", "a", "b"}, "argument en trop : b"},
        UsageCase{"AliasUnknown", {"alias", "list", "--bogus"}, "option inconnue --bogus"},
        UsageCase{"AliasDriverMissing", {"alias", "set", "QTA", "--driver"}, "--driver demande une valeur"},
        UsageCase{"AliasStray", {"alias", "list", "extra"}, "demande inconnue ou incomplète"},
        UsageCase{"DumpUnknown", {"dump", "Card.DB", "--bogus"}, "option inconnue --bogus"},
        UsageCase{"DumpWhereMissing", {"dump", "Card.DB", "--where"}, "--where demande une valeur"},
        UsageCase{"LoadUnknown", {"load", "Card.DB", "x.csv", "--bogus"}, "option inconnue --bogus"},
        UsageCase{"LoadStray", {"load", "Card.DB", "x.csv", "y.csv"}, "argument en trop : y.csv"},
        UsageCase{"CalcUnknown", {"calc", "--bogus"}, "option inconnue --bogus"},
        UsageCase{"BackupCreateUnknown", {"backup", "create", "a.bck", "--bogus"}, "option inconnue --bogus"},
        UsageCase{"BackupCreateTitleMissing",
                  {"backup", "create", "a.bck", "--title"},
                  "--title demande une valeur"},
        UsageCase{"BackupRestoreStray", {"backup", "restore", "a.bck", "b.bck"}, "argument en trop : b.bck"},
        UsageCase{"BackupInfoUnknown", {"backup", "info", "a.bck", "--bogus"}, "option inconnue --bogus"},
        UsageCase{"ExportUnknown", {"export", "sage", "--bogus"}, "option inconnue --bogus"},
        UsageCase{"ExportBranchMissing", {"export", "sage", "--branch"}, "--branch demande une valeur"},
        UsageCase{"ImportUnknown", {"import", "a.dat", "--bogus"}, "option inconnue --bogus"},
        UsageCase{"ImportNoFile", {"import"}, "aucun fichier à importer"},
        UsageCase{"ConvertUnknown", {"convert", "--bogus", "1"}, "option inconnue --bogus"},
        UsageCase{"ConvertStray", {"convert", "1"}, "argument en trop : 1"},
        UsageCase{"ConvertFlagWithValue",
                  {"convert", "--stored-selection=1"},
                  "--stored-selection ne prend pas de valeur"},
        UsageCase{"AuthoriseToMissing", {"authorise", "--to"}, "--to demande une valeur"},
        UsageCase{"DeleteWithoutDates", {"delete", "--branch", "1"}, "delete demande --from et --to"},
        UsageCase{"VerifyUnknown", {"verify", "--bogus"}, "option inconnue --bogus"},
        UsageCase{"VerifyWaitMissing", {"verify", "--wait"}, "--wait demande une valeur"},
        UsageCase{
            "ReportUnknown", {"report", "daily", "--pdf", "a.pdf", "--bogus"}, "option inconnue --bogus"},
        UsageCase{"ReportStray", {"report", "daily", "weekly", "--text"}, "argument en trop : weekly"},
        UsageCase{"MigrateIntoMissing", {"migrate", "old", "--into"}, "--into demande une valeur"},
        UsageCase{"StoreUnknown", {"store", "copy", "a", "b", "--bogus"}, "option inconnue --bogus"},
        UsageCase{"StoreStray", {"store", "copy", "a", "b", "c"}, "argument en trop : c"},
        UsageCase{"RunDayUnknown", {"run-day", "--archive", "a.bck", "--bogus"}, "option inconnue --bogus"},
        UsageCase{"RunDayNoArchive", {"run-day"}, "run-day demande --archive FICHIER"}),
    [](const ::testing::TestParamInfo<UsageCase>& info) { return std::string(info.param.name); });

// A failure of the work ends with 1, and --json carries its reason beside stderr.
TEST_F(CliCommandLine, FailureEndsWithOneAndItsReasonInTheJson) {
    const QList<QStringList> failing = {
        {"convert", "--json"},                                      // no installation
        {"backup", "info", dir.filePath("missing.bck"), "--json"},  // no archive
        {"store", "copy", dir.filePath("none"), dir.filePath("copy"), "--json"},
        {"verify", "--folder", dir.filePath("none"), "--json"},
    };
    for (const QStringList& args : failing) {
        const CliRun run = cli(args);
        EXPECT_EQ(run.status, 1) << args.join(' ').toStdString() << "\n" << run.err.toStdString();
        const QJsonObject o = json(run);
        EXPECT_FALSE(o.value("ok").toBool(true)) << args.join(' ').toStdString() << run.out.toStdString();
        EXPECT_FALSE(o.value("error").toString().isEmpty())
            << args.join(' ').toStdString() << run.out.toStdString();
    }
}

// A nightly convert must not depend on what a clerk last chose in the period dialog: without
// options it converts every branch and date, and marks no valid punch "E".
TEST_F(CliCommandLine, ConvertWithoutOptionsIgnoresTheStoredSelection) {
    demoWithPunches();
    withStore([](chronodex::db::Database& db) {
        chronodex::db::PeriodChoice narrow;
        ASSERT_FALSE(chronodex::db::PeriodChoice::read(db, &narrow));
        narrow.branch = 1;
        narrow.firstEmployee = 100;
        narrow.lastEmployee = 103;
        narrow.lastDate = narrow.firstDate.addDays(1);
        ASSERT_FALSE(narrow.write(db));
    });
    const CliRun whole = cli({"convert", "--json"});
    ASSERT_EQ(whole.status, 0) << whole.err.toStdString();
    const QJsonObject o = json(whole);
    EXPECT_EQ(o["branches"].toArray().size(), 2);  // both branches of the demo
    EXPECT_EQ(o["branches"].toArray().at(0)["selection"]["source"].toString(), "options");
    EXPECT_TRUE(o["branches"].toArray().at(0)["selection"]["employeesFrom"].isNull());
    EXPECT_EQ(o["punchDaysWritten"].toInt(), 400);  // 280 of branch 1 and 120 of branch 2
    EXPECT_EQ(o["punchesRejected"].toInt(), 0);
    EXPECT_EQ(importMarkedE(), 0);
    const CliRun stored = cli({"convert", "--stored-selection", "--json"});
    ASSERT_EQ(stored.status, 0) << stored.err.toStdString();
    EXPECT_EQ(json(stored)["branches"].toArray().at(0)["selection"]["source"].toString(), "stored");
    EXPECT_EQ(json(stored)["branches"].toArray().at(0)["selection"]["employeesTo"].toInt(), 103);

    // Asked for, the clerk's narrow choice is what converts: fewer days.
    EXPECT_LT(json(stored)["punchDaysWritten"].toInt(), o["punchDaysWritten"].toInt());

    const CliRun text = cli({"convert", "--branch", "2"});
    EXPECT_TRUE(text.out.contains("Sélection de la ligne de commande : succursale 2, du "))
        << text.out.toStdString();
    EXPECT_TRUE(text.out.contains("employés tous, départements tous"));
}

// Every message and counter follows Lang_id of System.db; before an installation exists, French.
TEST_F(CliCommandLine, MessagesFollowTheInstallationLanguage) {
    EXPECT_TRUE(cli({"convert", "--bogus"}).err.contains("option inconnue --bogus"));
    demoWithPunches();
    EXPECT_TRUE(cli({"convert", "--branch", "2"}).out.contains("Nombre de poinçons traités : 120"));
    withStore([](chronodex::db::Database& db) {
        chronodex::db::Table system(db, "System.db");
        ASSERT_FALSE(system.open());
        ASSERT_FALSE(system.first());
        ASSERT_FALSE(system.edit());
        ASSERT_FALSE(system.setValue("Lang_id", QStringLiteral("EN")));
        ASSERT_FALSE(system.post());
    });
    const CliRun english = cli({"convert", "--branch", "2"});
    EXPECT_TRUE(english.out.contains("Punches processed: 120")) << english.out.toStdString();
    EXPECT_TRUE(english.out.contains("Command-line selection: branch 2, "));
    EXPECT_TRUE(cli({"convert", "--bogus"}).err.contains("unknown option --bogus"));
    EXPECT_TRUE(cli({"delete", "--branch", "2"}).err.contains("delete needs --from and --to"));
}

// A scheduler mails whatever reaches stderr: a report prints nothing of Qt's own there.
TEST_F(CliCommandLine, ReportPrintsNothingButItsOwnOutput) {
    demoWithPunches();
    qunsetenv("XDG_RUNTIME_DIR");
    const CliRun run = cli({"report", "employees", "--branch", "1", "--text"});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.err, QString());
    EXPECT_FALSE(run.out.contains("QStandardPaths"));
}

// The nightly run stops at its first failing step and names it; run twice it gives the same
// punch days and one archive.
TEST_F(CliCommandLine, RunDayStopsAtTheFailingStepAndRunsTwiceAlike) {
    demoWithPunches();
    qputenv("CHRONODEX_POLL_TIME_SCALE", "1000");
    const QString archive = dir.filePath("night.bck");
    // The demo's clocks are on ports with no device behind them.
    const CliRun polled = cli({"run-day", "--archive", archive, "--json"});
    EXPECT_EQ(polled.status, 1) << polled.err.toStdString();
    EXPECT_EQ(json(polled)["failedStep"].toString(), "Collecte des poinçons") << polled.out.toStdString();
    EXPECT_TRUE(json(polled)["error"].toString().contains("Collecte des poinçons"));
    EXPECT_TRUE(polled.err.contains("Port COM")) << polled.err.toStdString();
    EXPECT_FALSE(QFile::exists(archive));

    QStringList punchDays;
    for (int run = 0; run < 2; ++run) {
        const CliRun night =
            cli({"run-day", "--archive", archive, "--no-poll", "--export", "sage", "--json"});
        ASSERT_EQ(night.status, 0) << night.out.toStdString() << night.err.toStdString();
        QStringList steps;
        for (const QJsonValue& s : json(night)["steps"].toArray())
            steps << s["step"].toString();
        EXPECT_EQ(steps,
                  (QStringList{"Conversion des poinçons (succursale 1)", "Autorisations (succursale 1)",
                               "Exportation (succursale 1)", "Conversion des poinçons (succursale 2)",
                               "Autorisations (succursale 2)", "Exportation (succursale 2)", "Sauvegarde"}));
        punchDays << cli({"dump", "punch.DB"}).out;
        EXPECT_TRUE(QFile::exists(archive));
    }
    EXPECT_EQ(punchDays.at(0), punchDays.at(1));
    EXPECT_EQ(punchDays.at(0).count('\n'), 401);  // the header and 400 punch days
    EXPECT_EQ(importMarkedE(), 0);
    EXPECT_EQ(cli({"backup", "info", archive}).status, 0);
}

}  // namespace
