#pragma once

#include <QList>

#include "db/catalogue.h"
#include "db/value.h"
#include "tables/journal.h"

namespace chronodex::punch {

// The fields of a record whose value differs between `before` and `after`, in field order, each
// value as a clerk reads it (times as HH:mm:ss, dates as YYYY-MM-DD, hours to four decimals); a blank value
// is empty. An empty `before` is a new record: every field that has a value counts.
QList<tables::FieldChange> fieldChanges(const db::TableDef& table, const QList<db::Value>& before,
                                        const QList<db::Value>& after);

// A value as fieldChanges() writes it.
QString journalText(const db::FieldDef& field, const db::Value& value);

}  // namespace chronodex::punch
