#pragma once

#include <QList>
#include <QString>

#include "db/condition.h"
#include "db/database.h"
#include "db/dberror.h"
#include "db/record.h"

namespace chronodex::reports {

// The rows of one table that match a condition, in the order of an index (empty: the primary
// key), read in one statement. For the small reads that prepare a report (a model row, the
// departments of a range), never for a report's main rows.
db::DbError readTableRows(db::Database& db, const QString& fileName, const QString& indexName,
                          const db::Condition& where, QList<db::Row>* rows,
                          const db::TableDef** def = nullptr);

}  // namespace chronodex::reports
