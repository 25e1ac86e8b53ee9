/*
 * Copies one store to another by handing both names to db::Database::copyStore, which reports
 * tables with their row counts through a callback. In text mode the callback prints each report at
 * once; in JSON mode it collects them for one object printed at the end.
 */
#include <QJsonArray>
#include <QJsonObject>
#include "clicommand.h"
#include "clilanguage.h"
#include "cliparser.h"
#include "db/database.h"

using namespace chronodex;

namespace {

const char* const kUsage =
    "Usage: chronodex-cli store copy FROM TO [--json]\n"
    "Copies every table from one store to another: each is a data folder or the address of\n"
    "a PostgreSQL database (postgresql://USER@HOST:PORT/DATABASE). The source is read as of\n"
    "one moment while programs may still write to it; the target's tables are made when\n"
    "missing and must be empty. The rows read and written are counted for each table, and\n"
    "the copy is kept only when every count matches. To move an installation, copy its\n"
    "folder to the server (or back), then point the alias QTA at the copy.\n";

}  // namespace

int runStoreCommand(const QStringList& args) {
    CliParser parser(QStringLiteral("store"), QString::fromUtf8(kUsage));
    parser.addFlag(QStringLiteral("json"));
    // The count of three includes the action word: copy, FROM and TO. It also guarantees that
    // positional[0] to positional[2] exist below.
    parser.setPositionals(3, 3, cliText("store copy demande FROM et TO", "store copy needs FROM and TO"));
    if (const std::optional<int> status = parser.parse(args))
        return *status;
    const QStringList positional = parser.positionals();
    if (positional[0] != QLatin1String("copy"))
        return cliUsageError(
            "store", cliText("action inconnue « %1 » : copy seulement", "unknown action \"%1\": only copy")
                         .arg(positional[0]));
    const bool json = parser.isSet(QStringLiteral("json"));
    QJsonArray tables;
    const db::DbError e =
        db::Database::copyStore(positional[1], positional[2], [&](const QString& table, std::int64_t rows) {
            if (json) {
                tables.append(QJsonObject{{"table", table}, {"rows", qint64(rows)}});
                return;
            }
            cliOut() << table << "\t" << rows << "\n";
            // Flushed for each table so that progress shows during a long copy, even through a
            // pipe.
            cliOut().flush();
        });
    if (json) {
        // Built on failure as well, with the tables reported up to then and the error text;
        // cliFailure then supplies the exit status.
        QJsonObject o{{"ok", !e}, {"from", positional[1]}, {"to", positional[2]}, {"tables", tables}};
        if (e)
            o.insert("error", e.message);
        cliPrintJson(o);
    }
    if (e)
        return cliFailure("store", e.message);
    if (!json)
        cliOut() << cliText("Toutes les tables sont copiées.\n", "Copied every table.\n");
    return 0;
}
