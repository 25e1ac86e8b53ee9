#include "storecopy.h"

#include "enginemessages.h"
#include "storebackend.h"

namespace chronodex::db {

namespace {

constexpr int kBatchRows = 20000;

void rollBack(StoreBackend& store) {
    if (DbError e = store.rollback())
        qWarning("%s", qPrintable(e.message));
}

DbError countRows(StoreBackend& store, const TableDef& t, std::int64_t* out) {
    std::unique_ptr<CursorPlan> all;
    if (DbError e = store.plan({&t, {}, Condition(), nullptr}, &all))
        return e;
    return all->count(out);
}

DbError copyTable(StoreBackend& from, StoreBackend& to, const TableDef& t, std::int64_t* copied) {
    std::int64_t already = 0;
    if (DbError e = countRows(to, t, &already))
        return e;
    if (already > 0)
        return {DbError::Code::StoreFailure, messages::copyTargetNotEmpty(t.fileName)};
    // A bulk load: its indexes are built once the rows are in. The target table is empty and
    // written in this program's transaction only; the server holds it exclusively until the
    // commit, which nobody minds in a store that is being copied into.
    if (DbError e = to.beginBulkLoad(t))
        return e;
    // In row id order, in batches that each start after the last row of the one before.
    std::unique_ptr<CursorPlan> source;
    if (DbError e = from.plan({&t, {}, Condition(), nullptr}, &source))
        return e;
    QList<Row> batch;
    if (DbError e = source->fetchRange(0, kBatchRows, false, &batch))
        return e;
    std::int64_t read = 0;
    while (!batch.isEmpty()) {
        read += batch.size();
        const Row last = batch.last();
        if (DbError e = to.insertMany(t, batch))
            return e;
        if (DbError e = source->fetchNear(Seek::After, last, kBatchRows, &batch))
            return e;
    }
    if (DbError e = to.endBulkLoad(t))
        return e;
    std::int64_t expected = 0, written = 0;
    if (DbError e = countRows(from, t, &expected))
        return e;
    if (DbError e = countRows(to, t, &written))
        return e;
    if (expected != read || written != read)
        return {DbError::Code::StoreFailure, messages::copyCountMismatch(t.fileName, expected, written)};
    *copied = written;
    return {};
}

}  // namespace

DbError copyStoreTables(StoreBackend& from, StoreBackend& to, const CopyProgress& progress) {
    if (DbError e = from.beginSnapshot())
        return e;
    if (DbError e = to.begin()) {
        rollBack(from);
        return e;
    }
    for (const TableDef& t : Catalogue::tables()) {
        if (t.dbase)
            continue;
        std::int64_t rows = 0;
        DbError e = to.createTable(t);
        if (!e)
            e = copyTable(from, to, t, &rows);
        if (e) {
            rollBack(to);
            rollBack(from);
            return e;
        }
        if (progress)
            progress(t.fileName, rows);
    }
    rollBack(from);
    return to.commit();
}

}  // namespace chronodex::db
