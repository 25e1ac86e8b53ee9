/*
 * Resolves a table and index by name into a plan that the store carries out, then takes all its
 * rows in one go. The field positions callers ask for come from the same table definition, so
 * read() has to succeed before they mean anything.
 */
#include "selectedrows.h"

#include <memory>

#include "db/enginemessages.h"
#include "db/storebackend.h"

namespace chronodex::exporting {

db::DbError SelectedRows::read(db::Database& db, const QString& fileName, const QString& indexName,
                               const db::Condition& where, const QStringList& fields) {
    m_rows.clear();
    if (db::DbError e = db::Database::tableDef(fileName, &m_def))
        return e;
    const db::IndexDef* index = m_def->findIndex(indexName);
    if (!index)
        return {db::DbError::Code::UnknownIndex, db::messages::unknownIndex(indexName, m_def->fileName)};
    // Such an index has no order of its own to follow: the primary key takes its place, both for
    // the sort order and for the plan.
    if (index->keptByPrimary)
        index = &m_def->primary;
    if (!db.isOpen())
        return {db::DbError::Code::StoreFailure, db::messages::storeNotOpen()};
    db::Selection selection{m_def, index->order, where, index};
    for (const QString& name : fields) {
        const int f = m_def->fieldIndex(name);
        if (f < 0)
            return {db::DbError::Code::UnknownField, db::messages::unknownField(name, m_def->fileName)};
        selection.fields.append(f);
    }
    std::unique_ptr<db::CursorPlan> plan;
    if (db::DbError e = db.plan(selection, &plan))
        return e;
    return plan->fetchAll(&m_rows);
}

}  // namespace chronodex::exporting
