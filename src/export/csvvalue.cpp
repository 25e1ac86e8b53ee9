/*
 * Quotes values for comma-separated lines; inner quotes are doubled before the outer pair is
 * added, so a"b becomes "a""b".
 */
#include "csvvalue.h"

namespace chronodex::exporting {

QString csvValue(const QString& value) {
    if (value.contains(QLatin1Char(',')) || value.contains(QLatin1Char('"')))
        return csvQuoted(value);
    return value;
}

QString csvQuoted(const QString& value) {
    QString text = value;
    text.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

}  // namespace chronodex::exporting
