/*
 * Builds the whole CSV text in memory, the field names first and then one line per row, and writes
 * it as UTF-8 in one go.
 */
#include "keyviolfile.h"

#include "core/tablecsv.h"
#include "fileio/outputfile.h"

namespace chronodex::maintenance {

QString writeKeyviolFile(const QString& file, const db::TableDef& table, const QList<db::Row>& rows) {
    QString text;
    QStringList names;
    for (const db::FieldDef& f : table.fields)
        names << core::csvField(f.name);
    text += names.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    for (const db::Row& row : rows) {
        QStringList values;
        // Goes by the table's fields, not by the row's values, so each line has as many columns as
        // the header.
        for (int i = 0; i < table.fields.size(); ++i)
            values << core::csvField(core::exchangeText(table.fields[i], row.values.value(i)));
        text += values.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    }
    fileio::OutputFile out(file);
    if (!out.open() || out.write(text.toUtf8()) < 0 || !out.commit())
        return out.errorString();
    return {};
}

}  // namespace chronodex::maintenance
