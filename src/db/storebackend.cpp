/*
 * Gives the batch writes a row-by-row form built on the backend's own plan, insert and update.
 * sendNew keeps only a pointer to the table, which must stay valid until finishNew passes the rows
 * to insertNew.
 */
#include "storebackend.h"

#include "enginemessages.h"

#include <utility>

namespace chronodex::db {

DbError StoreBackend::setFieldByKeys(const TableDef& table, int field, const Value& value,
                                     const QList<QList<Value>>& keys) {
    if (keys.isEmpty())
        return {};
    std::unique_ptr<CursorPlan> keyPlan;
    // The selection names no fields, so find reads whole rows; update accepts no partial ones.
    if (DbError e = plan(Selection{&table, table.primary.fields, {}, &table.primary}, &keyPlan))
        return e;
    for (const QList<Value>& key : keys) {
        std::optional<Row> row;
        if (DbError e = keyPlan->find(key, &row))
            return e;
        if (!row)
            return {DbError::Code::NoRecord, messages::recordDeletedByOther(table.fileName)};
        row->values[field] = value;
        if (DbError e = update(table, *row))
            return e;
    }
    return {};
}

DbError StoreBackend::insertNew(const TableDef& table, QList<Row>& rows, QList<bool>* written, qsizetype* done) {
    written->fill(false, rows.size());
    // `*done` is the loop's counter, so an early return leaves it at the failing row; three rows
    // whose second repeats a key give true, false, true and 3.
    for (*done = 0; *done < rows.size(); ++*done) {
        const DbError e = insert(table, rows[*done]);
        if (e && e.code != DbError::Code::KeyViolation)
            return e;
        (*written)[*done] = !e;
    }
    return {};
}

DbError StoreBackend::finishNew(QList<bool>* written, qsizetype* done) {
    *done = 0;
    written->clear();
    if (!m_newTable)
        return {};
    // Cleared before writing, so a second finishNew writes nothing, even after a failure.
    const TableDef* table = std::exchange(m_newTable, nullptr);
    QList<Row> rows = std::exchange(m_newRows, {});
    return insertNew(*table, rows, written, done);
}

}  // namespace chronodex::db
