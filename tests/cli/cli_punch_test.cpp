/*
 * Runs the punch commands of the command line tool one after another on a fresh store and checks
 * exit status, JSON, text and what is left in the tables. Each run is separate, so state passes
 * from one to the next only through the files and the store under the test's folder. The order
 * within a test therefore matters: init, then import, then convert, whose JSON gives the dates
 * that later commands work on. Row counts such as 1602, 280 and 120 belong to the demo data and
 * change with it.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "clirunner.h"
#include "teststore.h"

namespace {

using chronodex::testing::CliRun;

// import, convert, authorise and delete on the demo installation, through the command line.
class CliPunch : public ::testing::Test {
protected:
    // The same settings file serves every run, which is how a later command finds the store that
    // init made. Relative names such as punches.dat, and the default Reject.dat, resolve in the
    // test's folder.
    CliRun cli(const QStringList& args) {
        return chronodex::testing::runCli(
            args, {.configFile = dir.filePath("chronodex.ini"), .workingDirectory = dir.path()});
    }
    // Output that is not a JSON object gives an empty one, whose fields read as 0, false or "".
    // Import and journal print arrays, so the tests parse those directly.
    QJsonObject json(const CliRun& run) { return QJsonDocument::fromJson(run.out.toUtf8()).object(); }
    QTemporaryDir dir;
};

// The daily road runs on both kinds of store. On a server the demo's punch data files go beside
// the export folder.
class CliPunchRoad : public CliPunch, public ::testing::WithParamInterface<StoreKind> {};

// Takes both branches from import to deletion. Each step needs the rows left by the one before it,
// so the steps cannot be reordered.
TEST_P(CliPunchRoad, DailyRoadOnTheDemo) {
    TestStore store(GetParam(), dir.filePath("demo"));
    // GTEST_SKIP returns from the test, so no command runs when the store cannot be used here.
    if (!store.skipReason().isEmpty())
        GTEST_SKIP() << store.skipReason().toStdString();
    const CliRun init = cli(QStringList{"init"} << store.initArguments() << "--export"
                                                << dir.filePath("demo/export") << "--demo");
    ASSERT_EQ(init.status, 0) << init.err.toStdString();
    const QDir archive(GetParam() == StoreKind::Server ? dir.filePath("demo/Archive")
                                                       : dir.filePath("demo/data/Archive"));
    // entryList gives bare names, sorted so that the files are imported in the same order on each
    // run; filePath adds the folder.
    QStringList files;
    for (const QString& name : archive.entryList({"*.dat"}, QDir::Files, QDir::Name))
        files << archive.filePath(name);
    const CliRun imported = cli(QStringList{"import"} << files << "--json");
    ASSERT_EQ(imported.status, 0) << imported.err.toStdString();
    int rows = 0, refused = 0;
    // The output holds one object per file, so the totals are summed over the files.
    for (const QJsonValue& f : QJsonDocument::fromJson(imported.out.toUtf8()).array()) {
        rows += f["imported"].toInt();
        refused += f["refused"].toInt();
    }
    EXPECT_EQ(rows, 1602);
    // One refused line does not fail the import: the status above was 0. Reject.dat is there
    // although no --reject was given.
    EXPECT_EQ(refused, 1);
    EXPECT_TRUE(QFile::exists(dir.filePath("Reject.dat")));  // in the current directory

    const CliRun convert = cli({"convert", "--stored-selection", "--json"});  // branch 1
    ASSERT_EQ(convert.status, 0) << convert.err.toStdString();
    EXPECT_EQ(json(convert)["datesConverted"].toInt(), 14);
    // 280 punch days over 14 dates, 20 a date on average.
    EXPECT_EQ(json(convert)["punchDaysWritten"].toInt(), 280);
    EXPECT_EQ(json(convert)["punchesProcessed"].toInt(), 280);

    const CliRun text = cli({"convert", "--branch", "2"});
    EXPECT_TRUE(text.out.contains("Nombre de poinçons traités : 120")) << text.out.toStdString();
    EXPECT_TRUE(text.out.contains("Nombre de poinçons rejetés : 0"));

    const CliRun authorise = cli({"authorise", "--json"});
    ASSERT_EQ(authorise.status, 0) << authorise.err.toStdString();
    EXPECT_TRUE(json(authorise)["wanted"].toBool());
    // Needs the converted days of the step above. Branch 2 does not ask for authorisation, so
    // further down the command answers with a sentence instead of counts.
    EXPECT_EQ(json(authorise)["applied"].toInt(), 3);
    EXPECT_EQ(json(authorise)["rejected"].toInt(), 0);
    EXPECT_TRUE(cli({"authorise", "--branch", "2"}).out.contains("ne demande pas"));

    // The period converted for branch 1 is reused for branch 2. It deletes 120 punches, the number
    // converted for that branch above, so it covers all of them.
    const QJsonObject period = json(convert)["branches"].toArray().at(0)["selection"].toObject();
    const CliRun deleted = cli(
        {"delete", "--branch", "2", "--from", period["from"].toString(), "--to", period["to"].toString()});
    ASSERT_EQ(deleted.status, 0) << deleted.err.toStdString();
    EXPECT_TRUE(deleted.out.contains("120 poinçons supprimés")) << deleted.out.toStdString();
}

// simulate and worklist on the demo's converted fortnight: they read and never write.
TEST_F(CliPunch, SimulateAndWorklistOnTheDemo) {
    // A preview needs converted days to work on, so the store is filled and converted before the
    // first simulate.
    TestStore store(StoreKind::Embedded, dir.filePath("demo"));
    const CliRun init = cli(QStringList{"init"} << store.initArguments() << "--export"
                                                << dir.filePath("demo/export") << "--demo");
    ASSERT_EQ(init.status, 0) << init.err.toStdString();
    QStringList files;
    const QDir archive(dir.filePath("demo/data/Archive"));
    for (const QString& name : archive.entryList({"*.dat"}, QDir::Files, QDir::Name))
        files << archive.filePath(name);
    ASSERT_EQ(cli(QStringList{"import"} << files).status, 0);
    const CliRun convert = cli({"convert", "--branch", "1", "--json"});
    ASSERT_EQ(convert.status, 0) << convert.err.toStdString();
    const QJsonObject selection = json(convert)["branches"].toArray().first()["selection"].toObject();
    const QString from = selection["from"].toString(), to = selection["to"].toString();
    // Stops here if convert reported no period; the commands below would otherwise be given an
    // empty date.
    ASSERT_FALSE(from.isEmpty()) << convert.out.toStdString();
    // Compared with a second dump after the previews, to show that they left the punch days alone.
    const QString before = cli({"dump", "punch.DB"}).out;

    const QStringList period = {"--branch", "1", "--model", "JOUR", "--from", from, "--to", to, "--json"};
    // Without --set the present rules are applied again, so no day may change and both totals must
    // agree. The check that days is above 0 keeps an empty result from passing as an unchanged
    // one.
    const CliRun same = cli(QStringList{"simulate"} << period);
    ASSERT_EQ(same.status, 0) << same.err.toStdString();
    EXPECT_EQ(json(same)["changedDays"].toInt(), 0);
    EXPECT_GT(json(same)["totalBefore"].toObject()["days"].toInt(), 0);
    EXPECT_EQ(json(same)["totalBefore"], json(same)["totalAfter"]);

    // --set may be repeated, each time as name=value; the two changes are tried together.
    const CliRun tried =
        cli(QStringList{"simulate", "--set", "Deb_arrond=N", "--set", "Thresh_deb=0"} << period);
    ASSERT_EQ(tried.status, 0) << tried.err.toStdString();
    EXPECT_GT(json(tried)["changedDays"].toInt(), 0);
    // Finds the first employee with a changed day and takes that day. If there is none it gives an
    // empty object, and the check on whyBefore then fails.
    const QJsonObject firstChanged = [&] {
        for (const QJsonValue& e : json(tried)["employees"].toArray())
            if (!e["changedDays"].toArray().isEmpty())
                return e["changedDays"].toArray().first().toObject();
        return QJsonObject();
    }();
    EXPECT_FALSE(firstChanged["whyBefore"].toString().isEmpty());
    EXPECT_NE(firstChanged["whyBefore"], firstChanged["whyAfter"]);
    EXPECT_EQ(cli({"dump", "punch.DB"}).out, before) << "a preview writes nothing";

    // A name that simulate does not know is a bad argument: status 2, with the name in the
    // message.
    const CliRun unknown = cli(QStringList{"simulate", "--set", "Tolerance=3"} << period);
    EXPECT_EQ(unknown.status, 2);
    EXPECT_TRUE(unknown.err.contains("Tolerance")) << unknown.err.toStdString();
    const CliRun grouping = cli(QStringList{"simulate", "--set", "Hrs_nou=05:00"} << period);
    EXPECT_EQ(grouping.status, 2);
    EXPECT_TRUE(grouping.err.contains("Hrs_nou")) << grouping.err.toStdString();
    // Written out instead of using period, which already names a model. The arguments are well
    // formed and only the model is not found, hence status 1 and not 2.
    const CliRun noModel = cli({"simulate", "--branch", "1", "--model", "XXXX", "--from", from, "--to", to});
    EXPECT_EQ(noModel.status, 1);
    EXPECT_TRUE(noModel.err.contains("XXXX")) << noModel.err.toStdString();

    const CliRun list = cli({"worklist", "--branch", "1", "--json"});
    ASSERT_EQ(list.status, 0) << list.err.toStdString();
    const QJsonObject branch = json(list)["branches"].toArray().first().toObject();
    // No dates were given, yet the list starts on the first day of the converted period.
    EXPECT_EQ(branch["from"].toString(), from);
    for (const QJsonValue& day : branch["days"].toArray())
        EXPECT_FALSE(day["reasons"].toArray().isEmpty());
    // The total can be compared with the days of one branch because only branch 1 was asked for.
    EXPECT_EQ(json(list)["days"].toInt(), branch["days"].toArray().size());
    const CliRun text = cli({"worklist", "--branch", "1", "--from", from, "--to", to});
    ASSERT_EQ(text.status, 0) << text.err.toStdString();
    EXPECT_TRUE(text.out.contains("jours à revoir")) << text.out.toStdString();
}

// Status 2 marks a bad argument, status 1 a file whose content is wrong; in both the message must
// point to the culprit.
TEST_F(CliPunch, BadArgumentsAreNamed) {
    ASSERT_EQ(cli({"init", dir.filePath("demo")}).status, 0);
    // The form is right but there is no month 13, so checking the pattern alone would let it
    // through.
    const CliRun date = cli({"convert", "--from", "2026-13-01"});
    EXPECT_EQ(date.status, 2);
    EXPECT_TRUE(date.err.contains("--from « 2026-13-01 » n'est pas une date AAAA-MM-JJ"))
        << date.err.toStdString();
    const CliRun branch = cli({"delete", "--branch", "one"});
    EXPECT_EQ(branch.status, 2);
    EXPECT_TRUE(branch.err.contains("--branch « one »")) << branch.err.toStdString();
    // Both dates are valid by themselves; 10 March after 1 March is what is refused.
    const CliRun order = cli({"authorise", "--from", "2026-03-10", "--to", "2026-03-01", "--branch", "1"});
    EXPECT_EQ(order.status, 2);
    EXPECT_TRUE(order.err.contains("vient après"));
    QFile bad(dir.filePath("bad.dat"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // The date field 261301 has 13 as its month. Unlike the refused line in the demo files, which
    // left the status at 0, this line fails the import.
    bad.write(
        "\"@\",\"001\",\"1\",\"261301\",\"0800\",\"0\",\"0\",\"5\",\"0\",\"\",\"0\",\"\",\"\",\"\"\r\n");
    // Closing flushes the buffer, so the child process finds the whole line.
    bad.close();
    const CliRun import = cli({"import", bad.fileName()});
    EXPECT_EQ(import.status, 1);
    EXPECT_TRUE(import.err.contains("ligne 1")) << import.err.toStdString();
}

// The reject lines would overwrite the punches of the file named twice; nothing is imported.
TEST_F(CliPunch, ImportRefusesARejectFileThatIsAFileToImport) {
    ASSERT_EQ(cli({"init", dir.filePath("demo"), "--demo"}).status, 0);
    QFile punches(dir.filePath("punches.dat"));
    ASSERT_TRUE(punches.open(QIODevice::WriteOnly));
    // The same line is written twice because a repeated punch is refused: an import that went
    // ahead would have a line to put in the reject file.
    const QByteArray line =
        "\"@\",\"001\",\"1\",\"261201\",\"0800\",\"0\",\"0\",\"5\",\"0\",\"\",\"0\",\"\",\"\",\"\"\r\n";
    punches.write(line + line);
    punches.close();
    // The reject path is an absolute name for a link, the import path a relative name for the file
    // itself. Comparing the two texts would not show that they are one file.
    ASSERT_TRUE(QFile::link(punches.fileName(), dir.filePath("alias.dat")));
    const CliRun import = cli({"import", "punches.dat", "--reject", dir.filePath("alias.dat")});
    EXPECT_EQ(import.status, 2);
    EXPECT_TRUE(import.err.contains("fichier des rejets")) << import.err.toStdString();
    // The same QFile can be opened again since it was closed after writing. Both lines must still
    // be there.
    ASSERT_TRUE(punches.open(QIODevice::ReadOnly));
    EXPECT_EQ(punches.readAll(), line + line);
    const CliRun dump = cli({"dump", "Import.DB", "--where", "Card_id=5"});
    EXPECT_EQ(dump.out.count('\n'), 1) << dump.out.toStdString();  // the header only
}

// A closed period on the command line: the batches leave it and exit 1 when it is all they
// found, a reopening needs a reason, and the journal lists both as text, CSV and JSON.
TEST_F(CliPunch, AClosedPeriodIsLeftAndJournaled) {
    // The embedded store is enough here: what is tested is how the commands treat closed dates,
    // not how a store keeps them.
    TestStore store(StoreKind::Embedded, dir.filePath("demo"));
    ASSERT_EQ(cli(QStringList{"init"} << store.initArguments() << "--export" << dir.filePath("demo/export")
                                      << "--demo")
                  .status,
              0);
    QStringList files;
    const QDir archive(dir.filePath("demo/data/Archive"));
    for (const QString& name : archive.entryList({"*.dat"}, QDir::Files, QDir::Name))
        files << archive.filePath(name);
    ASSERT_EQ(cli(QStringList{"import"} << files).status, 0);
    // One entry for the whole import, a line per file.
    const CliRun imports = cli({"journal", "--operation", "Importation", "--json"});
    ASSERT_EQ(imports.status, 0) << imports.err.toStdString();
    const QJsonArray importEntries = QJsonDocument::fromJson(imports.out.toUtf8()).array();
    ASSERT_EQ(importEntries.size(), 1) << imports.out.toStdString();
    // Compares with the number of files passed, so adding a demo file needs no change here.
    EXPECT_EQ(importEntries[0]["changes"].toArray().size(), files.size());
    EXPECT_GT(importEntries[0]["count"].toInt(), 0);
    const CliRun converted = cli({"convert", "--branch", "2", "--json"});
    ASSERT_EQ(converted.status, 0) << converted.err.toStdString();
    const QJsonObject selection = json(converted)["branches"].toArray().first()["selection"].toObject();
    const QString from = selection["from"].toString(), to = selection["to"].toString();
    ASSERT_FALSE(from.isEmpty()) << converted.out.toStdString();

    // Closes exactly the period that was just converted, so convert and delete below find closed
    // dates and nothing else.
    const CliRun closed = cli({"close", "--branch", "2", "--from", from, "--to", to, "--reason", "paie"});
    ASSERT_EQ(closed.status, 0) << closed.err.toStdString();
    EXPECT_TRUE(closed.out.contains("dates clôturées du " + from)) << closed.out.toStdString();
    // Status 1, not 2: leaving out --reason is accepted when closing, whereas reopen refuses it
    // below.
    EXPECT_EQ(cli({"close", "--branch", "2", "--from", from, "--to", to}).status, 1);  // closed already

    // Both commands must leave with status 1 and say so, rather than succeed without having done
    // anything.
    for (const char* command : {"convert", "delete"}) {
        const CliRun left = cli({command, "--branch", "2", "--from", from, "--to", to});
        EXPECT_EQ(left.status, 1) << command;
        EXPECT_TRUE(left.err.contains("dates clôturées n'ont pas été touchées")) << left.err.toStdString();
    }
    const CliRun dump = cli({"dump", "punch.DB", "--where", "Num_succ=2"});
    // One line for the header plus the 120 punch days of branch 2.
    EXPECT_EQ(dump.out.count('\n'), 1 + 120) << "the closed punch days are all there";

    const CliRun noReason = cli({"reopen", "--branch", "2", "--from", from, "--to", to});
    EXPECT_EQ(noReason.status, 2);
    EXPECT_TRUE(noReason.err.contains("--reason")) << noReason.err.toStdString();
    // From and to are the same date, so a single day is reopened and the rest of the period stays
    // closed.
    ASSERT_EQ(cli({"reopen", "--branch", "2", "--from", from, "--to", from, "--reason", "oubli"}).status, 0);

    const CliRun journal = cli({"journal", "--branch", "2", "--json"});
    ASSERT_EQ(journal.status, 0) << journal.err.toStdString();
    QStringList operations;
    for (const QJsonValue& e : QJsonDocument::fromJson(journal.out.toUtf8()).array())
        operations << e["operation"].toString();
    // The second Conversion and the Suppression are the two runs that found only closed dates:
    // they are journaled too. The repeated close and the reopen without a reason left no entry.
    EXPECT_EQ(operations, QStringList({"Conversion", "Clôture", "Conversion", "Suppression", "Réouverture"}));
    // The name is given in lower case while the journal holds "Réouverture", so the filter must
    // ignore case.
    const CliRun reopenings = cli({"journal", "--operation", "réouverture", "--csv"});
    ASSERT_EQ(reopenings.status, 0);
    const QStringList lines = reopenings.out.split('\n', Qt::SkipEmptyParts);
    // The header and the one reopening; SkipEmptyParts drops the empty piece after the last line
    // break.
    ASSERT_EQ(lines.size(), 2) << reopenings.out.toStdString();
    EXPECT_TRUE(lines[0].startsWith("Entree,Quand,Usager"));
    EXPECT_TRUE(lines[1].endsWith(",oubli")) << lines[1].toStdString();
    EXPECT_EQ(cli({"journal", "--emp", "x"}).status, 2);
    // A period of zero years is refused as a bad argument instead of emptying the journal.
    EXPECT_EQ(cli({"journal", "--purge-years", "0"}).status, 2);
    // The entries were made moments ago, so none is older than five years and the count is 0.
    const CliRun purge = cli({"journal", "--purge-years", "5"});
    ASSERT_EQ(purge.status, 0) << purge.err.toStdString();
    EXPECT_TRUE(purge.out.startsWith("0 entrées du journal retirées")) << purge.out.toStdString();
}

// Only the daily road runs once per store; the tests written with TEST_F run once. The store's
// name ends the test's name.
INSTANTIATE_TEST_SUITE_P(Stores, CliPunchRoad, ::testing::Values(StoreKind::Embedded, StoreKind::Server),
                         [](const ::testing::TestParamInfo<StoreKind>& info) {
                             return storeKindName(info.param);
                         });

}  // namespace
