#pragma once

#include <QList>
#include <memory>
#include <optional>

#include "catalogue.h"
#include "condition.h"
#include "dberror.h"
#include "record.h"

namespace chronodex::db {

// What a cursor shows: the records of a table that match a condition, in the order of some
// fields (the row id breaks ties, so the order is total).
struct Selection {
    const TableDef* table = nullptr;
    QList<int> order;
    Condition where;
    // The index whose fields (or their beginning) are `order`; null for a table without a key.
    const IndexDef* index = nullptr;
    // The fields the reader uses, for batch work that needs a few fields of many records; empty
    // reads every field. A backend may read just these and the order fields: the other values
    // come back blank and the rows marked partial, which no write accepts.
    QList<int> fields;

    // The order the backends walk: an order that is the beginning of its index's order goes on
    // with the rest of it, so that equal values come in key order rather than in the order they
    // were stored, whoever asked for the selection. The store's index holds all these fields.
    QList<int> walkOrder() const {
        if (index && order.size() < index->order.size() && index->order.mid(0, order.size()) == order)
            return index->order;
        return order;
    }
};

enum class Seek { First, Last, After, Before };

// What a check of one table found (StoreBackend::checkTable).
struct TableCheck {
    enum class Status {
        Good,
        Damaged,  // storage, layout or keys are not what the catalogue says: rebuild it
        Busy,     // another program held the store for writing past the wait: not checked
    };
    Status status = Status::Good;
    // Why a table is damaged, one finding a line, in the store's own words.
    QStringList findings;
    // The table's own storage (pages, indexes) is unreadable in places: a rebuild cannot drop
    // it the ordinary way.
    bool storageDamaged = false;
};

// What a rebuild did (StoreBackend::rebuildTable).
struct TableRebuild {
    std::int64_t rowsKept = 0;
    // Rows that a unique key refused, in their stored order; the table keeps the first of each key.
    QList<Row> refused;
    // Rows lost because their storage could not be read (only counted when the store knows).
    std::int64_t rowsUnreadable = 0;
};

// A selection made ready by a backend: its statements are prepared once and run many times.
class CursorPlan {
public:
    virtual ~CursorPlan() = default;
    // First, Last: no anchor. After, Before: the record next to `anchor` in the order.
    virtual DbError fetch(Seek seek, const Row* anchor, std::optional<Row>* out) = 0;
    // The first record whose leading order fields equal `key` (a key lookup).
    virtual DbError find(const QList<Value>& key, std::optional<Row>* out) = 0;
    virtual DbError count(std::int64_t* out) = 0;
    // Number of records before `anchor` in the order.
    virtual DbError countBefore(const Row& anchor, std::int64_t* out) = 0;
    virtual DbError fetchAll(QList<Row>* out) = 0;
    // Up to `limit` records from the 0-based position `offset` in the order; with `fromEnd` the
    // positions count back from the last record and the rows come last first.
    virtual DbError fetchRange(std::int64_t offset, int limit, bool fromEnd, QList<Row>* out) = 0;
    // Up to `limit` records after `anchor` (Seek::After) or before it, nearest first (Seek::Before).
    virtual DbError fetchNear(Seek seek, const Row& anchor, int limit, QList<Row>* out) = 0;
};

// The storage behind the tables. All SQL of a dialect stays inside its backend.
class StoreBackend {
public:
    virtual ~StoreBackend() = default;

    virtual DbError createTable(const TableDef& table) = 0;
    virtual bool hasTable(const TableDef& table) = 0;
    // Whether the stored table has every field of its layout; the error names the missing ones.
    virtual DbError checkFields(const TableDef& table) = 0;
    // Checks the condition's fields and values against the table and prepares the statements.
    virtual DbError plan(const Selection& selection, std::unique_ptr<CursorPlan>* out) = 0;
    virtual DbError fetchByRid(const TableDef& table, std::int64_t rid, std::optional<Row>* out) = 0;
    // `row.values` are fitted to the fields already; sets `row.rid`. A backend that reads partial
    // rows refuses them in insert and update (PartialRecord).
    virtual DbError insert(const TableDef& table, Row& row) = 0;
    // Appends many rows at once (a copy between stores, a bulk load). Callers must not rely on
    // the rows' `rid` afterwards: the server's COPY returns no row ids.
    // A key that a row repeats fails the whole call with KeyViolation and writes none of them.
    virtual DbError insertMany(const TableDef& table, QList<Row>& rows) {
        for (Row& row : rows)
            if (DbError e = insert(table, row))
                return e;
        return {};
    }
    // Appends the rows whose primary key is not held yet and leaves out the others, in the rows'
    // order, so that of rows that repeat a key the first is written; (*written)[i] tells whether
    // rows[i] was. For batch work of many rows of which few are refused (an import), inside a
    // write transaction: the server sends them as one stream. A failure other than a held key
    // stops at the first row that failed: *done is its position, the rows before it are written
    // or left out as said and nothing of the others is; without a failure *done is the count.
    virtual DbError insertNew(const TableDef& table, QList<Row>& rows, QList<bool>* written, qsizetype* done);
    // insertNew in two halves, for a caller with other work to do while the store writes (reading
    // the next rows): sendNew starts on `rows`, which the backend keeps, and finishNew waits for
    // what insertNew would give (a failure to start included). Nothing else is asked of the store
    // between the two; a finishNew without a sendNew writes nothing.
    virtual void sendNew(const TableDef& table, QList<Row> rows) {
        m_newTable = &table;
        m_newRows = std::move(rows);
    }
    virtual DbError finishNew(QList<bool>* written, qsizetype* done);
    // Whether insertNew writes many rows faster than insert one at a time; a store that writes
    // a row as fast alone (the embedded one, in process) is better given one row at a time.
    virtual bool writesNewRowsFasterTogether() const { return false; }
    // A bulk load: a whole table loaded into an empty one (a copy between stores, a restore),
    // the way restore tools do it, with the table's indexes built once after the rows are in
    // rather than row by row. Inside a write transaction (begin()): beginBulkLoad on an empty
    // table, the rows through insertMany only, endBulkLoad before commit. A key that the rows
    // repeat fails insertMany or endBulkLoad with KeyViolation; the caller then rolls back and
    // nothing is written. The store may hold the table exclusively until commit (the server
    // drops and builds its indexes), so this is only for a table that is new or empty and that
    // no other program uses meanwhile. A store that gains nothing by it does nothing.
    virtual DbError beginBulkLoad(const TableDef& table) {
        (void)table;
        return {};
    }
    virtual DbError endBulkLoad(const TableDef& table) {
        (void)table;
        return {};
    }
    virtual DbError update(const TableDef& table, const Row& row) = 0;
    // Sets the field `field` to `value` (fitted already) in the rows whose primary keys are
    // `keys` (each the key's values in key order), for batch work that marks many rows: the
    // server sends all the statements before it reads an answer. A key that no row holds fails
    // with NoRecord. Inside a write transaction, which the caller rolls back on a failure.
    virtual DbError setFieldByKeys(const TableDef& table, int field, const Value& value,
                                   const QList<QList<Value>>& keys);
    virtual DbError remove(const TableDef& table, std::int64_t rid) = 0;
    virtual DbError removeWhere(const TableDef& table, const Condition& where, std::int64_t* removed) = 0;
    // Removes the rows that pass `where` and gives, for each removed row, the values of `fields`
    // in their order: what a caller that replaces rows must know of them comes back from the
    // removal itself, without a read before it.
    virtual DbError removeReturning(const TableDef& table, const Condition& where, const QList<int>& fields,
                                    QList<QList<Value>>* removed) = 0;
    virtual DbError empty(const TableDef& table) = 0;

    // A write transaction: takes the write lock at once, so that a second program waits for it
    // instead of failing half-way.
    virtual DbError begin() = 0;
    // A read transaction whose reads all see the store as of one moment while other programs
    // write (a backup, a copy of the store); ended by commit() or rollback().
    virtual DbError beginSnapshot() = 0;
    // A batch of reads that may share one view of the store (ReadScope); they nest, and the end
    // of the outermost lets the view go, so that the next read sees what other programs have
    // committed. A backend whose every statement sees the latest commit at no cost does nothing.
    virtual void beginReadScope() {}
    virtual void endReadScope() {}
    // A mark that changes whenever a table of the store may have changed, by this connection or
    // by another program; none when the backend cannot tell. A cursor keeps its record count
    // while the mark stays.
    virtual std::optional<std::uint64_t> changeMark() { return std::nullopt; }
    // A mark for carrying what one write transaction read into the next: taken just after the
    // previous commit of this connection and again just after begin(), the two are equal only
    // when nobody (this connection or another program) wrote to the store in between. None when
    // the backend cannot tell that at once; what was read must then be read again.
    virtual std::optional<std::uint64_t> transactionMark() { return std::nullopt; }
    virtual DbError commit() = 0;
    virtual DbError rollback() = 0;

    // A consistent copy of the whole store, as of one moment, into the new file `file`, taken
    // while other programs may be writing (the backup archives this copy).
    virtual DbError snapshotTo(const QString& file) = 0;

    // Maintenance: finding damaged tables and rebuilding them.
    //
    // Checks one table of the catalogue: the store's own integrity check of the table and its
    // indexes, its columns, their types and its indexes against `table`, and rows that break a
    // unique key. First waits at most `waitMs` for another program's write transaction to end;
    // when it does not, the status is Busy and nothing is checked. An error is a failure of the
    // check itself, not a damaged table.
    virtual DbError checkTable(const TableDef& table, int waitMs, TableCheck* out) = 0;
    // Rebuilds one table from what `check` found: copies its readable rows into a fresh table
    // made after `table`, leaves out (into `out->refused`) the rows a unique key refuses, puts
    // the fresh table in its place and builds its indexes, all in one transaction. A missing
    // table is created empty. On an error nothing has changed.
    virtual DbError rebuildTable(const TableDef& table, const TableCheck& check, TableRebuild* out) = 0;

protected:
    // The rows of the last sendNew, until finishNew.
    const TableDef* m_newTable = nullptr;
    QList<Row> m_newRows;
};

}  // namespace chronodex::db
