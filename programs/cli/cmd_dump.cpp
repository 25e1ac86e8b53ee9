/*
 * Prints the rows of one table as CSV or JSON, optionally narrowed by FIELD=VALUE conditions. The
 * table name is checked against the known definitions first, then the installation is opened, the
 * conditions are turned into a filter, and the rows are walked with the cursor. The same table
 * definition supplies the column names and the field types for both formats. CSV goes out row by
 * row, while JSON collects the rows and prints one array at the end.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "clicommand.h"
#include "clidata.h"
#include "core/tablecsv.h"
#include "db/table.h"

using namespace chronodex;

int runDumpCommand(const QStringList& args) {
    // The same text serves both cases, but only an explicit --help counts as success; a bare
    // "dump" returns 2.
    if (args.isEmpty() || args.contains("--help")) {
        cliOut() << "Usage: chronodex-cli dump TABLE [--csv | --json] [--where FIELD=VALUE ...]\n"
                    "Prints the rows of a table of the data folder in key order, every field under its own\n"
                    "name: dates YYYY-MM-DD, times hh:mm:ss, blanks empty. CSV is the default.\n";
        return args.isEmpty() ? 2 : 0;
    }
    QString tableName;
    bool json = false;
    QStringList where;
    for (int i = 0; i < args.size(); ++i) {
        // --json and --csv set one flag, so the later of the two wins.
        if (args[i] == "--json") {
            json = true;
        } else if (args[i] == "--csv") {
            json = false;
        } else if (args[i] == "--where") {
            if (++i >= args.size())
                return cliUsageError("dump", "--where needs FIELD=VALUE");
            where.append(args[i]);
        } else if (args[i].startsWith("--")) {
            return cliUsageError("dump", QStringLiteral("unknown option %1").arg(args[i]));
        } else if (tableName.isEmpty()) {
            // The first plain argument is the table. Later ones fall to the branch below and are
            // taken as conditions, so "dump T A=1" means the same as "dump T --where A=1".
            tableName = args[i];
        } else {
            where.append(args[i]);
        }
    }
    const db::TableDef* def = nullptr;
    // Done before the installation is opened, so a misspelt table name is reported even where
    // there is no data folder.
    if (db::DbError e = db::Database::tableDef(tableName, &def))
        return cliUsageError("dump", e.message);
    db::Database database;
    db::DateFormat dateFormat;
    if (!openInstallation("dump", database, &dateFormat))
        return 1;
    db::Condition condition;
    // Needs the date format that openInstallation delivers, so it cannot move up to the argument
    // checks.
    if (db::DbError e = core::conditionFromAssignments(*def, where, dateFormat, &condition))
        return cliUsageError("dump", e.message);
    db::Table table(database, tableName);
    if (db::DbError e = table.open())
        return cliFailure("dump", e.message);
    if (db::DbError e = table.setFilter(condition))
        return cliFailure("dump", e.message);

    QJsonArray rows;
    // The header is written before any row is read, so a table without matching rows still gives
    // its column names; in JSON the same case gives an empty array.
    if (!json) {
        QStringList header;
        for (const db::FieldDef& f : def->fields)
            header.append(f.name);
        cliOut() << header.join(',') << "\n";
    }
    for (bool ok = !table.first(); ok && !table.eof(); ok = !table.next()) {
        if (json) {
            QJsonObject row;
            for (int i = 0; i < def->fields.size(); ++i) {
                const db::Value v = table.value(i);
                const db::FieldDef& f = def->fields[i];
                // Blank is tested before the type, so an empty Logical becomes null and not false,
                // and an empty number null and not 0. Types without a branch of their own, dates
                // and times among them, are written as exchange text.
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
            // QJsonObject keeps its keys sorted, so the fields of a JSON row do not follow the
            // column order of the CSV output.
            rows.append(row);
        } else {
            QStringList fields;
            for (int i = 0; i < def->fields.size(); ++i)
                fields.append(core::csvField(core::exchangeText(def->fields[i], table.value(i))));
            cliOut() << fields.join(',') << "\n";
        }
    }
    if (json)
        cliOut() << QJsonDocument(rows).toJson(QJsonDocument::Indented);
    return 0;
}
