#include <QDir>
#include <QFileInfo>

#include <QJsonArray>
#include <QJsonObject>

#include "clicommand.h"
#include "clilanguage.h"
#include "cliparser.h"
#include "db/aliasstore.h"
#include "db/enginemessages.h"
#include "db/installationsettings.h"
#include "db/storeaddress.h"

using namespace chronodex;

namespace {

const char* const kUsage =
    "Usage: chronodex-cli alias list [--json]\n"
    "       chronodex-cli alias show NAME [--json]\n"
    "       chronodex-cli alias set NAME FOLDER [--driver D] [--json]\n"
    "       chronodex-cli alias set QTA postgresql://USER@HOST:PORT/DATABASE [--json]\n"
    "Lists, shows or sets the aliases of the installation's settings file. Names are exact:\n"
    "\"qta\" is not \"QTA\". set adds a missing alias (driver PARADOX, or DBASE for\n"
    "\"QTA Export\") or changes an existing one's folder. With a server address QTA's\n"
    "tables are on that PostgreSQL database: driver POSTGRESQL with SERVER=, PORT=,\n"
    "DATABASE= and USER= lines; no password is ever written (use ~/.pgpass or a service file).\n";

// Refuses, before the settings file is read, what `alias set` must never write: a name the file
// cannot keep, a value the file cannot keep, and a settings file reached through a link that leads
// nowhere (the change would make its folders and file there). Returns 0 when they may be used.
int checkSetArguments(const QString& name, const QString& folder, const QString& driver) {
    const QString unchanged = cliText(" : rien n'est changé", ": nothing is changed");
    if (const QString problem = db::AliasStore::nameProblem(name); !problem.isEmpty())
        return cliUsageError("alias", problem + unchanged);
    if (cliLooksLikeOption(folder))
        return cliOptionLikeValue(
            "alias", cliText("le dossier de l'alias %1", "the folder of the alias %1").arg(name), folder);
    if (const QString problem = db::AliasStore::valueProblem(
            cliText("le dossier de l'alias %1", "the folder of the alias %1").arg(name), folder);
        !problem.isEmpty())
        return cliUsageError("alias", problem + unchanged);
    if (!driver.isEmpty())
        if (const QString problem = db::AliasStore::valueProblem(cliText("le pilote", "the driver"), driver);
            !problem.isEmpty())
            return cliUsageError("alias", problem + unchanged);
    const QFileInfo settings(db::installationSettingsPath());
    if (settings.isSymLink() && !settings.exists())
        return cliUsageError(
            "alias", db::messages::settingsLinkDangling(settings.filePath(), settings.symLinkTarget()));
    return 0;
}

int done(bool json, const QJsonObject& result, const QString& text) {
    if (json)
        cliPrintJson(result);
    else
        cliOut() << text;
    return 0;
}

}  // namespace

int runAliasCommand(const QStringList& args) {
    CliParser parser(QStringLiteral("alias"), QString::fromUtf8(kUsage));
    parser.addValueOption(QStringLiteral("driver"));
    parser.addFlag(QStringLiteral("json"));
    parser.setPositionals(1, 3, cliText("list, show ou set ?", "list, show or set?"));
    if (const std::optional<int> status = parser.parse(args))
        return *status;
    const QStringList positional = parser.positionals();
    const QString verb = positional.first();
    const bool json = parser.isSet(QStringLiteral("json"));
    const QString driver = parser.value(QStringLiteral("driver"));
    const int expected = verb == QLatin1String("list") ? 1 : verb == QLatin1String("show") ? 2 : 3;
    if ((verb != QLatin1String("list") && verb != QLatin1String("show") && verb != QLatin1String("set")) ||
        positional.size() != expected ||
        (parser.isSet(QStringLiteral("driver")) && verb != QLatin1String("set")))
        return cliUsageError(
            "alias", cliText("demande inconnue ou incomplète : %1", "unknown or incomplete request: %1")
                         .arg(args.join(QLatin1Char(' '))));
    if (verb == QLatin1String("set"))
        if (const int status = checkSetArguments(positional[1], positional[2], driver))
            return status;
    db::AliasStore aliases(db::installationSettingsPath());
    if (db::DbError e = aliases.load())
        return cliFailure("alias", e.message);
    if (verb == QLatin1String("list")) {
        QJsonArray list;
        QString text;
        for (const QString& name : aliases.names()) {
            list.append(
                QJsonObject{{"name", name}, {"driver", aliases.driver(name)}, {"path", aliases.path(name)}});
            text += name + QLatin1Char('\t') + aliases.driver(name) + QLatin1Char('\t') + aliases.path(name) +
                    QLatin1Char('\n');
        }
        return done(json, QJsonObject{{"ok", true}, {"aliases", list}}, text);
    }
    const QString name = positional[1];
    if (verb == QLatin1String("show")) {
        if (!aliases.exists(name))
            return cliFailure("alias",
                              cliText("aucun alias ne s'appelle « %1 »", "no alias named \"%1\"").arg(name));
        QString text =
            QStringLiteral("Name=") + name + QStringLiteral("\nDriver=") + aliases.driver(name) + "\n";
        QJsonArray params;
        for (const QString& line : aliases.params(name)) {
            text += line + QLatin1Char('\n');
            params.append(line);
        }
        return done(
            json,
            QJsonObject{{"ok", true}, {"name", name}, {"driver", aliases.driver(name)}, {"params", params}},
            text);
    }
    const QString value = positional[2];
    if (db::StoreAddress::looksLikeServer(value)) {
        if (parser.isSet(QStringLiteral("driver")))
            return cliUsageError("alias",
                                 cliText("--driver ne va pas avec l'adresse d'un serveur : rien n'est changé",
                                         "--driver does not go with a server address: nothing is changed"));
        db::StoreAddress address;
        if (db::DbError e = db::StoreAddress::parse(value, &address))
            return cliFailure("alias", e.message);
        aliases.setServerAlias(name, address.aliasParams());
        if (db::DbError e = aliases.save())
            return cliFailure("alias", e.message);
        return done(json, QJsonObject{{"ok", true}, {"name", name}, {"value", address.text()}},
                    name + QStringLiteral(" -> ") + address.text() + QLatin1Char('\n'));
    }
    const QString folder = QDir(value).absolutePath();
    const QString chosen = !driver.isEmpty()                     ? driver
                           : name == QLatin1String("QTA Export") ? QStringLiteral("DBASE")
                                                                 : QStringLiteral("PARADOX");
    aliases.setFolderAlias(name, folder, chosen);
    if (db::DbError e = aliases.save())
        return cliFailure("alias", e.message);
    return done(json, QJsonObject{{"ok", true}, {"name", name}, {"value", folder}, {"driver", chosen}},
                name + QStringLiteral(" -> ") + folder + QLatin1Char('\n'));
}
