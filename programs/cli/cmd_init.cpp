/*
 * Turns the init command line into an InstallationSetup and lets its run method do the work with
 * the alias store. A data folder and a server address share the one field dataFolder, so a command
 * names exactly one of them. Syntax is settled before setup.run is called, and the lines it
 * reports are shown whether or not it succeeds.
 */
#include "clicommand.h"
#include "core/installationsetup.h"
#include "db/database.h"
#include "db/installationsettings.h"

using namespace chronodex;

int runInitCommand(const QStringList& args) {
    if (args.contains("--help")) {
        cliOut()
            << "Usage: chronodex-cli init FOLDER [--export FOLDER] [--demo]\n"
               "       chronodex-cli init --store postgresql://USER@HOST:PORT/DATABASE --export FOLDER "
               "[--demo]\n"
               "Creates a data folder with every table and the French and English language records, an\n"
               "export folder with poin01.dbf (default FOLDER/export), and the aliases QTA and QTA Export\n"
               "when they are missing. --demo fills the folder with the demo installation.\n"
               "--store puts the tables in an empty database of a PostgreSQL server instead; the address\n"
               "holds no password (use the server's password file ~/.pgpass, a service file or a\n"
               "certificate); options such as ?sslmode=require follow the database's name.\n";
        return 0;
    }
    core::InstallationSetup setup;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == "--demo") {
            setup.demo = true;
        } else if (args[i] == "--store") {
            // The address is refused once dataFolder is filled, which covers both a folder given
            // earlier and a second --store. In the other order, --store first and a folder after
            // it, the folder falls through to the unexpected argument branch.
            if (++i >= args.size() || !setup.dataFolder.isEmpty())
                return cliUsageError("init", "--store needs one server address and no data folder");
            if (!db::Database::isServerStore(args[i]))
                return cliUsageError(
                    "init", QStringLiteral("--store takes a postgresql:// address, not %1").arg(args[i]));
            setup.dataFolder = args[i];
        } else if (args[i] == "--export") {
            if (++i >= args.size())
                return cliUsageError("init", "--export needs a folder");
            setup.exportFolder = args[i];
        } else if (args[i].startsWith("--")) {
            return cliUsageError("init", QStringLiteral("unknown option %1").arg(args[i]));
        } else if (setup.dataFolder.isEmpty()) {
            setup.dataFolder = args[i];
        } else {
            return cliUsageError("init", QStringLiteral("unexpected argument %1").arg(args[i]));
        }
    }
    if (setup.dataFolder.isEmpty())
        return cliUsageError("init", "missing the data folder");
    db::AliasStore aliases(db::installationSettingsPath());
    QStringList report;
    const db::DbError e = setup.run(aliases, &report);
    // The report is printed before the error is looked at, so the lines gathered up to a failure
    // still reach the user.
    for (const QString& line : report)
        cliOut() << line << "\n";
    if (e)
        return cliFailure("init", e.message);
    return 0;
}
