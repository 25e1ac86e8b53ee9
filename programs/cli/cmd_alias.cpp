#include <QDir>
#include <QFileInfo>

#include "clicommand.h"
#include "db/aliasstore.h"
#include "db/enginemessages.h"
#include "db/installationsettings.h"
#include "db/storeaddress.h"

using namespace chronodex;

namespace {

// Refuses, before the settings file is read, what `alias set` must never write: a name the file
// cannot keep, a value that is an option given without its own, and a settings file reached
// through a link that leads nowhere (the change would make its folders and file there).
// Returns 0 when the arguments may be used.
int checkSetArguments(const QStringList& args) {
    if (args.size() < 3)
        return 0;  // incomplete: the usage error below says so
    if (const QString problem = db::AliasStore::nameProblem(args[1]); !problem.isEmpty())
        return cliUsageError("alias", problem + QStringLiteral(" : rien n'est changé"));
    if (cliLooksLikeOption(args[2]))
        return cliOptionLikeValue("alias", QStringLiteral("le dossier de l'alias %1").arg(args[1]), args[2]);
    if (const QString problem =
            db::AliasStore::valueProblem(QStringLiteral("le dossier de l'alias %1").arg(args[1]), args[2]);
        !problem.isEmpty())
        return cliUsageError("alias", problem + QStringLiteral(" : rien n'est changé"));
    if (args.size() == 5 && args[3] == "--driver") {
        if (cliLooksLikeOption(args[4]))
            return cliOptionLikeValue("alias", QStringLiteral("--driver"), args[4]);
        if (const QString problem = db::AliasStore::valueProblem(QStringLiteral("le pilote"), args[4]);
            !problem.isEmpty())
            return cliUsageError("alias", problem + QStringLiteral(" : rien n'est changé"));
    } else if (args.size() == 4 && args[3] == "--driver") {
        return cliUsageError("alias",
                             QStringLiteral("--driver demande le nom d'un pilote : rien n'est changé"));
    }
    const QFileInfo settings(db::installationSettingsPath());
    if (settings.isSymLink() && !settings.exists())
        return cliUsageError(
            "alias", db::messages::settingsLinkDangling(settings.filePath(), settings.symLinkTarget()));
    return 0;
}

}  // namespace

int runAliasCommand(const QStringList& args) {
    if (args.isEmpty() || args.contains("--help")) {
        cliOut()
            << "Usage: chronodex-cli alias list\n"
               "       chronodex-cli alias show NAME\n"
               "       chronodex-cli alias set NAME FOLDER [--driver D]\n"
               "       chronodex-cli alias set QTA postgresql://USER@HOST:PORT/DATABASE\n"
               "Lists, shows or sets the aliases of the installation's settings file. Names are exact:\n"
               "\"qta\" is not \"QTA\". set adds a missing alias (driver PARADOX, or DBASE for\n"
               "\"QTA Export\") or changes an existing one's folder. With a server address QTA's\n"
               "tables are on that PostgreSQL database: driver POSTGRESQL with SERVER=, PORT=,\n"
               "DATABASE= and USER= lines; no password is ever written (use ~/.pgpass or a service file).\n";
        return args.isEmpty() ? 2 : 0;
    }
    const QString verb = args.first();
    if (verb == "set")
        if (const int status = checkSetArguments(args))
            return status;
    db::AliasStore aliases(db::installationSettingsPath());
    if (db::DbError e = aliases.load())
        return cliFailure("alias", e.message);
    if (verb == "list" && args.size() == 1) {
        for (const QString& name : aliases.names())
            cliOut() << name << "\t" << aliases.driver(name) << "\t" << aliases.path(name) << "\n";
        return 0;
    }
    if (verb == "show" && args.size() == 2) {
        if (!aliases.exists(args[1]))
            return cliFailure("alias", QStringLiteral("no alias named \"%1\"").arg(args[1]));
        cliOut() << "Name=" << args[1] << "\nDriver=" << aliases.driver(args[1]) << "\n";
        for (const QString& line : aliases.params(args[1]))
            cliOut() << line << "\n";
        return 0;
    }
    if (verb == "set" && args.size() == 3 && db::StoreAddress::looksLikeServer(args[2])) {
        db::StoreAddress address;
        if (db::DbError e = db::StoreAddress::parse(args[2], &address))
            return cliFailure("alias", e.message);
        aliases.setServerAlias(args[1], address.aliasParams());
        if (db::DbError e = aliases.save())
            return cliFailure("alias", e.message);
        cliOut() << args[1] << " -> " << address.text() << "\n";
        return 0;
    }
    if (verb == "set" && (args.size() == 3 || (args.size() == 5 && args[3] == "--driver"))) {
        const QString name = args[1];
        const QString folder = QDir(args[2]).absolutePath();
        const QString driver = args.size() == 5       ? args[4]
                               : name == "QTA Export" ? QStringLiteral("DBASE")
                                                      : QStringLiteral("PARADOX");
        aliases.setFolderAlias(name, folder, driver);
        if (db::DbError e = aliases.save())
            return cliFailure("alias", e.message);
        cliOut() << name << " -> " << folder << "\n";
        return 0;
    }
    return cliUsageError("alias", QStringLiteral("unknown or incomplete request: %1").arg(args.join(' ')));
}
