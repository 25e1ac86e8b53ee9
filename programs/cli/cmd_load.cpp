/*
 * Appends the rows of a CSV file to one table of the installation and reports what was stored and
 * what was refused. The command line and the table name are checked before the installation is
 * opened, so a mistyped name ends as a usage error without touching a store. The load gives one
 * result object, printed either as a single JSON object or as text.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "clicommand.h"
#include "clidata.h"
#include "clilanguage.h"
#include "cliparser.h"
#include "core/tablecsv.h"

using namespace chronodex;

namespace {

const char* const kUsage =
    "Usage: chronodex-cli load TABLE FILE.csv [--json]\n"
    "Appends the rows of a CSV file whose header line names the fields. Dates YYYY-MM-DD or in\n"
    "the installation's date format, times hh:mm or hh:mm:ss, Logical true/false. A row that\n"
    "cannot be stored is reported with its line number and the reason; the others are kept.\n";

}  // namespace

int runLoadCommand(const QStringList& args) {
    CliParser parser(QStringLiteral("load"), QString::fromUtf8(kUsage));
    parser.addFlag(QStringLiteral("json"));
    parser.setPositionals(2, 2, cliText("load demande TABLE et FICHIER.csv", "needs TABLE and FILE.csv"));
    if (const std::optional<int> status = parser.parse(args))
        return *status;
    const bool json = parser.isSet(QStringLiteral("json"));
    const QStringList positional = parser.positionals();
    const db::TableDef* def = nullptr;
    if (db::DbError e = db::Database::tableDef(positional[0], &def))
        return cliUsageError("load", e.message);
    db::Database database;
    db::DateFormat dateFormat;
    if (!openInstallation("load", database, &dateFormat))
        return 1;
    // An error returned by the load ends the command at once. Rows refused one by one are no such
    // error: they sit in result.refused and the run goes on to its summary.
    core::CsvLoadResult result;
    if (db::DbError e = core::loadCsvFile(database, positional[0], positional[1], dateFormat, &result))
        return cliFailure("load", e.message);
    if (json) {
        QJsonArray refused;
        for (const auto& [line, reason] : result.refused)
            refused.append(QJsonObject{{"line", line}, {"reason", reason}});
        QJsonObject o{{"ok", result.refused.isEmpty()}, {"stored", result.stored}, {"refused", refused}};
        if (!result.refused.isEmpty())
            o.insert("error", cliText("%1 lignes refusées", "%1 rows refused").arg(result.refused.size()));
        cliPrintJson(o);
    } else {
        for (const auto& [line, reason] : result.refused)
            cliErr() << positional[1] << ":" << line << ": " << reason << "\n";
        cliOut() << cliText("%1 lignes enregistrées, %2 refusées\n", "%1 rows stored, %2 refused\n")
                        .arg(result.stored)
                        .arg(result.refused.size());
    }
    // A single refused row makes the status 1 although the others count as stored: 98 stored and 2
    // refused prints both counts and returns 1.
    return result.refused.isEmpty() ? 0 : 1;
}
