/*
 * Creates an installation, either in a data folder or in a PostgreSQL database. The options are
 * gathered into a core::InstallationSetup, whose run() does the work and fills a list of report
 * lines. Those lines are printed as text or JSON whether or not run() succeeded, and its error
 * then sets the exit status.
 */
#include <QJsonArray>
#include <QJsonObject>
#include "clicommand.h"
#include "clilanguage.h"
#include "cliparser.h"
#include "core/installationsetup.h"
#include "db/database.h"
#include "db/installationsettings.h"

using namespace chronodex;

namespace {

const char* const kUsage =
    "Usage: chronodex-cli init FOLDER [--export FOLDER] [--demo] [--json]\n"
    "       chronodex-cli init --store postgresql://USER@HOST:PORT/DATABASE --export FOLDER [--demo] "
    "[--json]\n"
    "Creates a data folder with every table and the French and English language records, an\n"
    "export folder with poin01.dbf (default FOLDER/export), and the aliases QTA and QTA Export\n"
    "when they are missing. --demo fills the folder with the demo installation.\n"
    "--store puts the tables in an empty database of a PostgreSQL server instead; the address\n"
    "holds no password (use the server's password file ~/.pgpass, a service file or a\n"
    "certificate); options such as ?sslmode=require follow the database's name.\n";

}  // namespace

int runInitCommand(const QStringList& args) {
    CliParser parser(QStringLiteral("init"), QString::fromUtf8(kUsage));
    parser.addFlag(QStringLiteral("demo"));
    parser.addFlag(QStringLiteral("json"));
    parser.addValueOption(QStringLiteral("store"));
    parser.addValueOption(QStringLiteral("export"));
    // No positional is accepted by the parser because --store takes the place of the folder.
    // Giving neither is caught further down, once both sources have been looked at.
    parser.setPositionals(0, 1);
    if (const std::optional<int> status = parser.parse(args))
        return *status;
    core::InstallationSetup setup;
    setup.demo = parser.isSet(QStringLiteral("demo"));
    setup.exportFolder = parser.value(QStringLiteral("export"));
    const QStringList positional = parser.positionals();
    // A server address and a folder exclude each other, and both end up in setup.dataFolder. From
    // there on this function treats the two kinds of installation alike.
    if (parser.isSet(QStringLiteral("store"))) {
        const QString store = parser.value(QStringLiteral("store"));
        if (!positional.isEmpty())
            return cliUsageError("init",
                                 cliText("--store demande une adresse de serveur et aucun dossier de données",
                                         "--store needs one server address and no data folder"));
        // Keeps a plain path from being taken as a server: "--store data" is refused with a
        // message that shows the form expected.
        if (!db::Database::isServerStore(store))
            return cliUsageError("init", cliText("--store demande une adresse postgresql://, pas %1",
                                                 "--store takes a postgresql:// address, not %1")
                                             .arg(store));
        setup.dataFolder = store;
    } else if (!positional.isEmpty()) {
        setup.dataFolder = positional.first();
    }
    // Covers a command with neither --store nor a folder, and also a folder argument that is an
    // empty string.
    if (setup.dataFolder.isEmpty())
        return cliUsageError("init", cliText("il manque le dossier de données", "missing the data folder"));
    db::AliasStore aliases(db::installationSettingsPath());
    QStringList report;
    // The error is kept, not returned at once, so that the report of the steps done before it
    // still reaches the user.
    const db::DbError e = setup.run(aliases, &report);
    if (parser.isSet(QStringLiteral("json"))) {
        QJsonArray lines;
        for (const QString& line : report)
            lines.append(line);
        // A DbError tests true when it holds an error, hence the negation for "ok".
        QJsonObject o{{"ok", !e}, {"dataFolder", setup.dataFolder}, {"lines", lines}};
        if (e)
            o.insert("error", e.message);
        cliPrintJson(o);
    } else {
        for (const QString& line : report)
            cliOut() << line << "\n";
    }
    // With --json the message is already in the object; this call still supplies the exit status.
    if (e)
        return cliFailure("init", e.message);
    return 0;
}
