/*
 * Appends a CSV file to one table by way of core::loadCsvFile and reports what was stored and what
 * was refused. Errors fall in two groups: those that end the command, such as an unknown table,
 * and rows refused one at a time, which come back in CsvLoadResult beside the stored count.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "clicommand.h"
#include "clidata.h"
#include "core/tablecsv.h"

using namespace chronodex;

int runLoadCommand(const QStringList& args) {
    if (args.contains("--help")) {
        cliOut()
            << "Usage: chronodex-cli load TABLE FILE.csv [--json]\n"
               "Appends the rows of a CSV file whose header line names the fields. Dates YYYY-MM-DD or in\n"
               "the installation's date format, times hh:mm or hh:mm:ss, Logical true/false. A row that\n"
               "cannot be stored is reported with its line number and the reason; the others are kept.\n";
        return 0;
    }
    const bool json = args.contains("--json");
    // Taking the flag out lets it stand anywhere among the arguments. Any other option stays in
    // the list and counts as TABLE or FILE.csv.
    QStringList positional = args;
    positional.removeAll("--json");
    if (positional.size() != 2)
        return cliUsageError("load", "needs TABLE and FILE.csv");
    const db::TableDef* def = nullptr;
    if (db::DbError e = db::Database::tableDef(positional[0], &def))
        return cliUsageError("load", e.message);
    db::Database database;
    db::DateFormat dateFormat;
    if (!openInstallation("load", database, &dateFormat))
        return 1;
    core::CsvLoadResult result;
    if (db::DbError e = core::loadCsvFile(database, positional[0], positional[1], dateFormat, &result))
        return cliFailure("load", e.message);
    if (json) {
        QJsonArray refused;
        for (const auto& [line, reason] : result.refused)
            refused.append(QJsonObject{{"line", line}, {"reason", reason}});
        cliOut() << QJsonDocument(QJsonObject{{"stored", result.stored}, {"refused", refused}}).toJson();
    } else {
        for (const auto& [line, reason] : result.refused)
            cliErr() << positional[1] << ":" << line << ": " << reason << "\n";
        cliOut() << result.stored << " rows stored, " << result.refused.size() << " refused\n";
    }
    // Refused rows give status 1 even though the others stay stored, so a script can tell a
    // partial load from a full one.
    return result.refused.isEmpty() ? 0 : 1;
}
