#include <QDir>

#include "clicommand.h"
#include "db/aliasstore.h"
#include "db/installationsettings.h"
#include "migration/foldermigration.h"

using namespace chronodex;

namespace {

const char* const kCommand = "migrate";

void printHelp() {
    cliOut()
        << "Usage: chronodex-cli migrate PARADOXFOLDER [--into DATAFOLDER] [--report FILE] [--replace]\n\n"
           "Reads the Paradox tables of an older installation's data folder into a store, table by\n"
           "table, each replacing the store's table of that name. DATAFOLDER (default: the folder of\n"
           "the alias QTA) and its store are made when missing. A store that already holds punch days\n"
           "is only written with --replace. Values and rows the store refuses go to the report, a CSV\n"
           "file (Table,Record,Field,Value,Reason). A table that cannot be read whole is skipped.\n"
           "Prints for each table the rows read, stored and refused. Exit status 0 when every table\n"
           "was read, 1 when any failed or nothing was migrated.\n";
}

}  // namespace

int runMigrateCommand(const QStringList& args) {
    QString source;
    QString into;
    QString reportFile;
    bool replace = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        if (arg == "--help" || arg == "-h") {
            printHelp();
            return 0;
        } else if (arg == "--into" || arg == "--report") {
            if (i + 1 >= args.size())
                return cliUsageError(kCommand, QStringLiteral("%1 needs a value").arg(arg));
            if (cliLooksLikeOption(args.at(i + 1)))
                return cliOptionLikeValue(kCommand, arg, args.at(i + 1));
            (arg == "--into" ? into : reportFile) = args.at(++i);
        } else if (arg == "--replace") {
            replace = true;
        } else if (arg.startsWith("--")) {
            return cliUsageError(kCommand, QStringLiteral("unknown option %1").arg(arg));
        } else if (source.isEmpty()) {
            source = arg;
        } else {
            return cliUsageError(kCommand, QStringLiteral("unexpected argument %1").arg(arg));
        }
    }
    if (source.isEmpty())
        return cliUsageError(kCommand, "missing the Paradox folder");
    if (!QDir(source).exists())
        return cliUsageError(kCommand, QStringLiteral("no folder %1").arg(source));
    if (into.isEmpty()) {
        db::AliasStore aliases(db::installationSettingsPath());
        if (db::DbError e = aliases.load())
            return cliFailure(kCommand, e.message);
        into = aliases.path(QStringLiteral("QTA"));
        if (into.isEmpty())
            return cliUsageError(kCommand, "the alias QTA does not exist; give --into DATAFOLDER");
    }
    if (!migration::FolderMigration::holdsParadoxTables(source))
        return cliFailure(kCommand, QStringLiteral("no Paradox table of the suite in %1").arg(source));

    db::Database database;
    if (db::DbError e = migration::FolderMigration::openStore(into, database))
        return cliFailure(kCommand, e.message);
    migration::FolderMigration migration(database);
    migration.setReplace(replace);
    if (db::DbError e = migration.checkTarget())
        return cliFailure(kCommand, e.message + QStringLiteral(" (--replace writes over them)"));
    migration.onTableDone = [](const migration::TableOutcome& t) {
        if (t.failed)
            cliOut() << t.fileName << ": FAILED, " << t.error << "\n";
        else
            cliOut() << t.fileName << ": " << t.read << " read, " << t.stored << " stored, " << t.refused
                     << " refused\n";
        cliOut().flush();
    };
    const bool ok = migration.run(source);
    if (!migration.error().isEmpty())
        cliErr() << "chronodex-cli migrate: " << migration.error() << "\n";
    const migration::MigrationReport& report = migration.report();
    if (!reportFile.isEmpty()) {
        QString why;
        if (!report.write(reportFile, &why))
            return cliFailure(kCommand, why);
        cliOut() << report.size() << " line(s) in the report " << QDir::toNativeSeparators(reportFile)
                 << "\n";
    } else if (report.size() > 0) {
        cliOut() << report.size() << " line(s) in the report; --report FILE writes them\n";
    }
    return ok ? 0 : 1;
}
