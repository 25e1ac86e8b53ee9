/*
 * Prints the rows of one table as CSV or JSON. The table's definition is looked up before the
 * installation is opened and then drives the rest: the filter made from the FIELD=VALUE pairs, the
 * CSV header, and the way each value is written. CSV goes out row by row as the table is read,
 * while JSON rows are gathered in an array and printed after the last one.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "clicommand.h"
#include "clidata.h"
#include "clilanguage.h"
#include "cliparser.h"
#include "core/tablecsv.h"
#include "db/table.h"

using namespace chronodex;

namespace {

const char* const kUsage =
    "Usage: chronodex-cli dump TABLE [--csv | --json] [--where FIELD=VALUE ...]\n"
    "Prints the rows of a table of the data folder in key order, every field under its own\n"
    "name: dates YYYY-MM-DD, times hh:mm:ss, blanks empty. CSV is the default.\n";

}  // namespace

int runDumpCommand(const QStringList& args) {
    CliParser parser(QStringLiteral("dump"), QString::fromUtf8(kUsage));
    parser.addFlag(QStringLiteral("json"));
    parser.addFlag(QStringLiteral("csv"));
    parser.addRepeatedOption(QStringLiteral("where"));
    parser.setPositionals(1, -1, cliText("il manque le nom de la table", "TABLE is missing"));
    if (const std::optional<int> status = parser.parse(args))
        return *status;
    // --csv wins when both flags are given, and CSV is also what comes out when neither is.
    const bool json = parser.isSet(QStringLiteral("json")) && !parser.isSet(QStringLiteral("csv"));
    // first() relies on the minimum of one positional set above. For "TABLE A=1 --where B=2" the
    // list below becomes B=2, A=1, the option values coming first.
    const QString tableName = parser.positionals().first();
    // FIELD=VALUE pairs after the table's name count as --where too.
    const QStringList where = parser.values(QStringLiteral("where")) + parser.positionals().mid(1);
    const db::TableDef* def = nullptr;
    if (db::DbError e = db::Database::tableDef(tableName, &def))
        return cliUsageError("dump", e.message);
    db::Database database;
    db::DateFormat dateFormat;
    if (!openInstallation("dump", database, &dateFormat))
        return 1;
    // Built only now because reading the values needs the dateFormat filled in by
    // openInstallation. A pair that cannot be used is still a usage error, not a failure of the
    // data.
    db::Condition condition;
    if (db::DbError e = core::conditionFromAssignments(*def, where, dateFormat, &condition))
        return cliUsageError("dump", e.message);
    db::Table table(database, tableName);
    if (db::DbError e = table.open())
        return cliFailure("dump", e.message);
    if (db::DbError e = table.setFilter(condition))
        return cliFailure("dump", e.message);

    QJsonArray rows;
    if (!json) {
        QStringList header;
        for (const db::FieldDef& f : def->fields)
            header.append(f.name);
        cliOut() << header.join(',') << "\n";
    }
    for (bool ok = !table.first(); ok && !table.eof(); ok = !table.next()) {
        if (json) {
            // QJsonObject keeps its keys sorted, so the fields of a JSON row come out in name
            // order, while CSV follows the order of def->fields.
            QJsonObject row;
            for (int i = 0; i < def->fields.size(); ++i) {
                const db::Value v = table.value(i);
                const db::FieldDef& f = def->fields[i];
                if (v.isBlank())
                    row.insert(f.name, QJsonValue::Null);
                else if (f.type == db::FieldType::Logical)
                    row.insert(f.name, v.toBool());
                else if (f.type == db::FieldType::Long || f.type == db::FieldType::Short)
                    row.insert(f.name, qint64(v.toInt()));
                else if (f.type == db::FieldType::Number)
                    row.insert(f.name, v.toDouble());
                else
                    row.insert(f.name, core::exchangeText(f, v));
            }
            rows.append(row);
        } else {
            QStringList fields;
            for (int i = 0; i < def->fields.size(); ++i)
                fields.append(core::csvField(core::exchangeText(def->fields[i], table.value(i))));
            cliOut() << fields.join(',') << "\n";
        }
    }
    if (json)
        cliPrintJson(QJsonDocument(rows));
    return 0;
}
