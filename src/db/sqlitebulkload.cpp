// A bulk load into an empty table of the embedded store: its indexes are dropped and built again
// once the rows are in, in the same transaction. Building an index from all the rows at once is
// a sort; keeping it while the rows arrive is a tree insert per row and index, which for a
// million rows takes several times as long.
#include <sqlite3.h>

#include "enginemessages.h"
#include "sqlitebackend.h"
#include "sqltext.h"

namespace chronodex::db {

DbError SqliteBackend::beginBulkLoad(const TableDef& t) {
    if (!m_db || !m_writeTransaction || sqlite3_get_autocommit(m_db))
        return {DbError::Code::StoreFailure, messages::bulkLoadOutsideTransaction(t.fileName)};
    DbError error;
    sqlite3_stmt* s = statement("SELECT EXISTS (SELECT 1 FROM " + sqltext::quoted(t.sqlName) + ")", &error);
    if (!s)
        return error;
    const int rc = sqlite3_step(s);
    const bool holdsRows = rc == SQLITE_ROW && sqlite3_column_int64(s, 0) != 0;
    sqlite3_reset(s);
    if (rc != SQLITE_ROW)
        return failure(messages::reading(t.fileName));
    if (holdsRows)
        return {DbError::Code::StoreFailure, messages::bulkLoadNotEmpty(t.fileName)};
    for (const StoredIndex& ix : storedIndexes(t))
        if (DbError e =
                exec(("DROP INDEX IF EXISTS " + sqltext::quoted(QString::fromUtf8(ix.name))).constData()))
            return e;
    return {};
}

DbError SqliteBackend::endBulkLoad(const TableDef& t) {
    // The table is there already: making it again makes only its missing indexes.
    DbError e = createTable(t);
    // A unique index finds the key that the rows repeat here.
    if (e && m_db && sqlite3_extended_errcode(m_db) == SQLITE_CONSTRAINT_UNIQUE)
        return {DbError::Code::KeyViolation, messages::keyViolation(t.fileName)};
    return e;
}

}  // namespace chronodex::db
