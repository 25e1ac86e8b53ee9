#pragma once

#include <QList>
#include <QString>

#include "db/catalogue.h"
#include "db/record.h"

namespace chronodex::maintenance {

// Writes the rows that a rebuild left out for a key violation as CSV with the fields' names in
// the first line, the form `chronodex-cli load` appends to a table once a clerk has mended them.
// Returns the reason when the file cannot be written.
QString writeKeyviolFile(const QString& file, const db::TableDef& table, const QList<db::Row>& rows);

}  // namespace chronodex::maintenance
