/*
 * Copies the Paradox tables of a folder into a store and prints the outcome table by table. The
 * source folder is checked first, then the target is settled from --into or the alias, and only
 * then is the store opened and tested for data that must not be overwritten. During the run a
 * callback receives each table's counts, printing them at once or collecting them for JSON. The
 * report file is written after the run, and its failure counts against the exit status just as a
 * failed table does.
 */
#include <QDir>

#include "clicommand.h"
#include "clilanguage.h"
#include "cliparser.h"

#include <QJsonArray>
#include <QJsonObject>
#include "db/aliasstore.h"
#include "db/installationsettings.h"
#include "migration/foldermigration.h"

using namespace chronodex;

namespace {

const char* const kCommand = "migrate";

const char* const kUsage =
    "Usage: chronodex-cli migrate PARADOXFOLDER [--into DATAFOLDER] [--report FILE] [--replace] [--json]\n\n"
    "Reads the Paradox tables of an older installation's data folder into a store, table by\n"
    "table, each replacing the store's table of that name. DATAFOLDER (default: the folder of\n"
    "the alias QTA) and its store are made when missing. A store that already holds punch days\n"
    "is only written with --replace. Values and rows the store refuses go to the report, a CSV\n"
    "file (Table,Record,Field,Value,Reason). A table that cannot be read whole is skipped.\n"
    "Prints for each table the rows read, stored and refused. Exit status 0 when every table\n"
    "was read, 1 when any failed or nothing was migrated. --json prints the tables' counts as JSON.\n";

}  // namespace

int runMigrateCommand(const QStringList& args) {
    CliParser parser(QString::fromLatin1(kCommand), QString::fromUtf8(kUsage));
    parser.addValueOption(QStringLiteral("into"));
    parser.addValueOption(QStringLiteral("report"));
    parser.addFlag(QStringLiteral("replace"));
    parser.addFlag(QStringLiteral("json"));
    parser.setPositionals(1, 1, cliText("il manque le dossier Paradox", "missing the Paradox folder"));
    if (const std::optional<int> status = parser.parse(args))
        return *status;
    const QString source = parser.positionals().first();
    QString into = parser.value(QStringLiteral("into"));
    const QString reportFile = parser.value(QStringLiteral("report"));
    const bool replace = parser.isSet(QStringLiteral("replace"));
    const bool json = parser.isSet(QStringLiteral("json"));
    if (!QDir(source).exists())
        return cliUsageError(kCommand, cliText("aucun dossier %1", "no folder %1").arg(source));
    // The alias settings are read only when --into is missing or empty, so a migration with an
    // explicit target does not depend on them.
    if (into.isEmpty()) {
        db::AliasStore aliases(db::installationSettingsPath());
        if (db::DbError e = aliases.load())
            return cliFailure(kCommand, e.message);
        into = aliases.path(QStringLiteral("QTA"));
        if (into.isEmpty())
            return cliUsageError(kCommand, cliText("l'alias QTA n'existe pas ; donnez --into DOSSIER",
                                                   "the alias QTA does not exist; give --into DATAFOLDER"));
    }
    // This test must stay ahead of openStore, which makes a missing store: a folder without
    // Paradox tables then leaves no new, empty store behind.
    if (!migration::FolderMigration::holdsParadoxTables(source))
        return cliFailure(kCommand, cliText("aucune table Paradox de la suite dans %1",
                                            "no Paradox table of the suite in %1")
                                        .arg(source));

    db::Database database;
    if (db::DbError e = migration::FolderMigration::openStore(into, database))
        return cliFailure(kCommand, e.message);
    migration::FolderMigration migration(database);
    // Set before checkTarget and run, so that both work with the user's choice. When checkTarget
    // refuses, its message is completed with the option that would let the migration go on.
    migration.setReplace(replace);
    if (db::DbError e = migration.checkTarget())
        return cliFailure(kCommand,
                          e.message + cliText(" (--replace les remplace)", " (--replace writes over them)"));
    QJsonArray tables;
    // The callback holds json and tables by reference, so it may be called only while this
    // function is running, as it is from migration.run.
    migration.onTableDone = [&](const migration::TableOutcome& t) {
        if (json) {
            // The casts choose the qint64 constructor of QJsonValue whatever integer type the
            // counts have.
            QJsonObject o{{"table", t.fileName},
                          {"read", qint64(t.read)},
                          {"stored", qint64(t.stored)},
                          {"refused", qint64(t.refused)},
                          {"ok", !t.failed}};
            if (t.failed)
                o.insert("error", t.error);
            tables.append(o);
            return;
        }
        if (t.failed)
            cliOut() << t.fileName << cliText(" : ÉCHEC, ", ": FAILED, ") << t.error << "\n";
        else
            cliOut() << t.fileName
                     << cliText(" : %1 lues, %2 enregistrées, %3 refusées\n",
                                ": %1 read, %2 stored, %3 refused\n")
                            .arg(t.read)
                            .arg(t.stored)
                            .arg(t.refused);
        // Flushed after each table, so that progress shows during a long run even when the output
        // goes to a pipe or a file.
        cliOut().flush();
    };
    const bool ok = migration.run(source);
    if (!migration.error().isEmpty())
        cliErr() << "chronodex-cli migrate: " << migration.error() << "\n";
    const migration::MigrationReport& report = migration.report();
    QString reportFailure;
    // write may fail without giving a reason. The file name then stands in for it, because the
    // code below takes an empty reportFailure to mean that nothing went wrong.
    if (!reportFile.isEmpty() && !report.write(reportFile, &reportFailure) && reportFailure.isEmpty())
        reportFailure = reportFile;
    if (json) {
        const bool allOk = ok && reportFailure.isEmpty();
        QJsonObject o{{"ok", allOk}, {"tables", tables}, {"reportLines", qint64(report.size())}};
        if (!reportFile.isEmpty())
            o.insert("report", reportFile);
        // The most specific reason comes first: the report file, then the migration's own error,
        // and last a general sentence for a run that returned false while error() is empty.
        if (!allOk)
            o.insert("error", !reportFailure.isEmpty() ? reportFailure
                              : !migration.error().isEmpty()
                                  ? migration.error()
                                  : cliText("une table au moins n'a pas pu être lue",
                                            "a table at least could not be read"));
        cliPrintJson(o);
    }
    // Comes after the JSON object, which already carries the same reason. A report that could not
    // be written fails the command even when every table was read.
    if (!reportFailure.isEmpty())
        return cliFailure(kCommand, reportFailure);
    if (!json) {
        if (!reportFile.isEmpty())
            cliOut() << cliText("%1 ligne(s) dans le rapport %2\n", "%1 line(s) in the report %2\n")
                            .arg(report.size())
                            .arg(QDir::toNativeSeparators(reportFile));
        else if (report.size() > 0)
            cliOut() << cliText("%1 ligne(s) dans le rapport ; --report FICHIER les écrit\n",
                                "%1 line(s) in the report; --report FILE writes them\n")
                            .arg(report.size());
    }
    // The value of run alone decides here. Refused rows do not enter into it at this point; they
    // show in the counts and the report.
    return ok ? 0 : 1;
}
