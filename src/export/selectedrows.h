#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "db/catalogue.h"
#include "db/condition.h"
#include "db/database.h"
#include "db/dberror.h"
#include "db/record.h"

namespace chronodex::exporting {

// The records of one table that match a condition, in the order of a named index (ties in the
// order of the rest of the primary key), read in one pass. The exports read every selected record once from
// first to last; a cursor would ask the store again for each move.
class SelectedRows {
public:
    // `fields` (names, any case): the fields the reader uses, so that the store may send just
    // those (the others come back blank); empty reads every field.
    db::DbError read(db::Database& db, const QString& fileName, const QString& indexName,
                     const db::Condition& where, const QStringList& fields = {});

    const QList<db::Row>& rows() const { return m_rows; }
    // The position of a field by name in any case; -1 when unknown.
    int field(const QString& name) const { return m_def ? m_def->fieldIndex(name) : -1; }

private:
    const db::TableDef* m_def = nullptr;
    QList<db::Row> m_rows;
};

}  // namespace chronodex::exporting
