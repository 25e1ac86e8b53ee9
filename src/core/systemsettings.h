#pragma once

#include <QString>
#include <QStringList>

#include "db/dberror.h"

namespace chronodex::db {
class Table;
}

namespace chronodex::core {

// The settings work of the system settings window: opening the single system record (a new one
// on an empty table) and building the five-character Date_format from the two lists.
namespace systemsettings {

inline QStringList orders() {
    return {QStringLiteral("jma"), QStringLiteral("mja"), QStringLiteral("amj")};
}
inline QStringList separators() {
    return {QStringLiteral("-"), QStringLiteral("/"), QStringLiteral(".")};
}

// "jma" with the separator of `format` ("a/m/j" -> "j/m/a"); "-" when the format has none.
QString withOrder(const QString& format, const QString& order);
// The separator replaced, the order letters kept ("j-m-a" with "/" -> "j/m/a").
QString withSeparator(const QString& format, const QString& separator);

// Puts the system record into edit mode, or inserts the record of a new installation (language
// "FR", format "j-m-a"). `created` tells which.
db::DbError openSystemRecord(db::Table& system, bool* created);

}  // namespace systemsettings

}  // namespace chronodex::core
