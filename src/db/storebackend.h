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
};

enum class Seek { First, Last, After, Before };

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
    // `row.values` are fitted to the fields already; sets `row.rid`.
    virtual DbError insert(const TableDef& table, Row& row) = 0;
    virtual DbError update(const TableDef& table, const Row& row) = 0;
    virtual DbError remove(const TableDef& table, std::int64_t rid) = 0;
    virtual DbError removeWhere(const TableDef& table, const Condition& where, std::int64_t* removed) = 0;
    virtual DbError empty(const TableDef& table) = 0;

    // A write transaction: takes the write lock at once, so that a second program waits for it
    // instead of failing half-way.
    virtual DbError begin() = 0;
    // Ends any read snapshot that the backend keeps between statements, so that the next read
    // sees what other programs have committed.
    virtual void releaseReadSnapshot() {}
    virtual DbError commit() = 0;
    virtual DbError rollback() = 0;

    // A consistent copy of the whole store, as of one moment, into the new file `file`, taken
    // while other programs may be writing (the backup archives this copy).
    virtual DbError snapshotTo(const QString& file) = 0;
};

}  // namespace chronodex::db
