/*
 * Rebuilds the date format by position, letters at 0, 2 and 4 with a separator between them, and
 * readies the system record for writing.
 */
#include "systemsettings.h"

#include "db/table.h"

namespace chronodex::core::systemsettings {

namespace {
QChar at(const QString& text, int i, QChar otherwise) {
    return i < text.size() ? text[i] : otherwise;
}
}  // namespace

// From j/m/a, the order amj gives a/m/j; order needs at least three characters.
QString withOrder(const QString& format, const QString& order) {
    const QChar s = at(format, 1, QLatin1Char('-'));
    return QString(order[0]) + s + order[1] + s + order[2];
}

QString withSeparator(const QString& format, const QString& separator) {
    // A stored format shorter than five characters keeps the default order for what is missing.
    const QString f = format.size() >= 5 ? format : QStringLiteral("j-m-a");
    return QString(f[0]) + separator + f[2] + separator + f[4];
}

// On success the record is left in edit or insert state with nothing posted, so the caller must
// post or cancel it.
db::DbError openSystemRecord(db::Table& system, bool* created) {
    if (db::DbError e = system.first())
        return e;
    *created = !system.hasRecord();
    if (!*created)
        return system.edit();
    if (db::DbError e = system.insert())
        return e;
    if (db::DbError e = system.setValue(QStringLiteral("Lang_id"), QStringLiteral("FR")))
        return e;
    return system.setValue(QStringLiteral("Date_format"), QStringLiteral("j-m-a"));
}

}  // namespace chronodex::core::systemsettings
