#include "selectedrows.h"

#include <memory>

#include "db/storebackend.h"

namespace chronodex::exporting {

db::DbError SelectedRows::read(db::Database& db, const QString& fileName, const QString& indexName,
                               const db::Condition& where) {
    m_rows.clear();
    if (db::DbError e = db::Database::tableDef(fileName, &m_def))
        return e;
    const db::IndexDef* index = m_def->findIndex(indexName);
    if (!index)
        return {db::DbError::Code::UnknownIndex,
                QStringLiteral("Index %1 not found in table %2").arg(indexName, m_def->fileName)};
    if (index->keptByPrimary)
        index = &m_def->primary;
    if (!db.isOpen())
        return {db::DbError::Code::StoreFailure, QStringLiteral("The data folder is not open")};
    std::unique_ptr<db::CursorPlan> plan;
    if (db::DbError e = db.plan(db::Selection{m_def, index->order, where, index}, &plan))
        return e;
    return plan->fetchAll(&m_rows);
}

}  // namespace chronodex::exporting
