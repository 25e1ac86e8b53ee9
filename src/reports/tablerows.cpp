/*
 * Looks up the table and the index, then makes one plan and fetches its rows whole into a list. A
 * step that fails returns its error at once, so the steps after it can rely on the earlier ones.
 */
#include "tablerows.h"

#include <memory>

#include "db/enginemessages.h"
#include "db/storebackend.h"

namespace chronodex::reports {

db::DbError readTableRows(db::Database& db, const QString& fileName, const QString& indexName,
                          const db::Condition& where, QList<db::Row>* rows, const db::TableDef** defOut) {
    // Emptied before anything can fail, so an error in the look-ups leaves no rows from an earlier
    // read.
    rows->clear();
    const db::TableDef* def = nullptr;
    if (db::DbError e = db::Database::tableDef(fileName, &def))
        return e;
    // Set before the index is looked up: the caller has the definition even when a later step
    // fails.
    if (defOut)
        *defOut = def;
    const db::IndexDef* index = &def->primary;
    if (!indexName.isEmpty()) {
        index = def->findIndex(indexName);
        if (!index)
            return {db::DbError::Code::UnknownIndex, db::messages::unknownIndex(indexName, def->fileName)};
    }
    if (!db.isOpen())
        return {db::DbError::Code::StoreFailure, db::messages::storeNotOpen()};
    std::unique_ptr<db::CursorPlan> plan;
    const db::IndexDef* planIndex = index->fields.isEmpty() ? nullptr : index;
    if (db::DbError e = db.plan(db::Selection{def, index->order, where, planIndex}, &plan))
        return e;
    return plan->fetchAll(rows);
}

}  // namespace chronodex::reports
