#pragma once

#include <QObject>
#include <QStringList>
#include <memory>
#include <optional>

#include "catalogue.h"
#include "condition.h"
#include "dberror.h"
#include "filterparser.h"
#include "record.h"

namespace chronodex::db {

class CursorPlan;
enum class Seek;
class Database;

// A cursor on one table: an order (primary key, named index or matching field list), an
// optional filter and master link, a current record, and an edit buffer. Several cursors may
// be open on one table; each sees the records that others posted when it next moves or
// refreshes. Errors are returned as values; the cursor stays usable after one.
class Table : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };

    Table(Database& db, QString fileName, QObject* parent = nullptr);
    ~Table() override;

    DbError open();
    void close();
    bool isOpen() const { return m_state != State::Inactive; }
    const TableDef& def() const { return *m_def; }
    const QString& fileName() const { return m_fileName; }
    // The store the cursor reads, for a read scope around a batch of its reads.
    Database& database() const { return m_db; }
    State state() const { return m_state; }

    // Order. An empty name is the primary key; a field list is "A;B" and must match an index.
    DbError setIndexName(const QString& name);
    DbError setIndexFieldNames(const QString& fields);
    QString indexName() const { return m_indexName; }
    QList<int> orderFields() const { return m_order; }

    // Filter: a typed condition, or a filter text read with the installation's date format.
    DbError setFilter(const Condition& condition);
    DbError setFilterText(const QString& text, const DateFormat& dateFormat);
    void clearFilter();

    // The fields that batch reads through this cursor use (names, any case); empty: every field.
    // The store may read just these and the order fields; the records read then come back with
    // the other fields blank and cannot be edited or written back (PartialRecord).
    DbError setReadFields(const QStringList& names);

    // Master-detail: this cursor shows only the records whose first fields of its current order
    // equal `masterFields` of the master's current record, and follows the master as it moves.
    DbError setMaster(Table* master, const QStringList& masterFields);
    void clearMaster();

    // Navigation. Moving while editing posts the record first, as the windows expect.
    DbError first();
    DbError last();
    DbError next();
    DbError prior();
    DbError moveBy(int distance);
    DbError refresh();
    bool bof() const { return m_bof; }
    bool eof() const { return m_eof; }
    bool isEmpty() const { return !m_current && m_state != State::Insert; }
    bool hasRecord() const { return m_current.has_value(); }
    // 1-based position under the current order, filter and link; 0 when there is no record.
    std::int64_t recNo();
    std::int64_t recordCount();

    // Every record of the current order, filter and link, read with one statement, for batch work
    // that walks a whole selection (each move of the cursor is a statement of its own). The cursor
    // does not move.
    DbError fetchAll(QList<Row>* rows);

    // A few records of the selection for a view that shows only those (a grid of a large table):
    // up to `count` records from the 0-based `position` on, in order. `total` (the record count,
    // when the caller knows it) lets a position near the end be read from the end. The cursor
    // does not move.
    DbError readRows(std::int64_t position, int count, QList<Row>* rows, std::int64_t total = -1);
    // Up to `count` records that follow `anchor` in the order, or that precede it (nearest first).
    DbError readRowsNear(const Row& anchor, bool after, int count, QList<Row>* rows);
    // Moves to a record that readRows gave at the 0-based `position`, without walking there. The
    // record is read again; when it is gone the cursor stands on what is now at that position.
    DbError moveToRow(const Row& row, std::int64_t position);

    // Positions on the first record whose leading order fields equal `key`; false (and no move)
    // when there is none.
    bool findKey(const QList<Value>& key, DbError* error = nullptr);

    // Field access, by position or by name in any case. Reads show the edit buffer while editing.
    int fieldIndex(const QString& name) const;
    Value value(int field) const;
    Value value(const QString& name) const;
    DbError setValue(int field, const Value& v);
    DbError setValue(const QString& name, const Value& v);
    Row currentRow() const;

    // A new record (not yet posted) whose primary key fields are all blank: begun by typing into
    // a window that showed no record, it is not a record the user meant to store.
    bool isNewWithBlankKey() const;

    // Editing. edit() on a table without a record starts a new record.
    DbError edit();
    DbError insert();
    DbError append();
    DbError post();
    void cancel();
    DbError remove();
    // Removes every record of the table (work tables only).
    DbError emptyTable();

    // Cached updates: changes are held in the cursor until applied in one transaction or
    // cancelled. The cursor works on the records it read when the mode was switched on.
    DbError setCachedUpdates(bool on);
    bool cachedUpdates() const { return m_cached; }
    bool updatesPending() const { return !m_pending.isEmpty(); }
    DbError applyUpdates();
    DbError cancelUpdates();

signals:
    void scrolled();
    void stateChanged(chronodex::db::Table::State state);
    void fieldChanged(int field);

private:
    struct PendingChange {
        enum Kind { Insert, Modify, Delete } kind;
        Row row;
    };

    DbError ensurePlan();
    void invalidatePlan();
    // After the order, filter or link changed: back to the first record of the new selection.
    DbError reselect();
    Condition effectiveCondition() const;
    DbError postIfEditing();
    // Open and not editing (a pending edit is posted first), so that the cursor may move.
    DbError readyToMove();
    // The record a move lands on, from the held records or from the store; the cursor stays.
    DbError neighbour(Seek seek, std::optional<Row>* row);
    DbError fetch(int seek, const Row* anchor, std::optional<Row>* out);
    void setCurrent(std::optional<Row> row);
    void setState(State s);
    void onMasterScrolled();
    DbError loadCache();
    int cacheIndexOfCurrent() const;
    bool orderLess(const Row& a, const Row& b) const;

    Database& m_db;
    QString m_fileName;
    const TableDef* m_def = nullptr;
    State m_state = State::Inactive;

    QList<int> m_order;
    const IndexDef* m_index = nullptr;
    QString m_indexName;
    Condition m_filter;
    QList<int> m_readFields;
    Table* m_master = nullptr;
    QList<int> m_masterFields;
    QMetaObject::Connection m_masterConnection;

    std::unique_ptr<CursorPlan> m_plan;
    std::optional<Row> m_current;
    Row m_buffer;
    bool m_bof = true;
    bool m_eof = true;
    std::int64_t m_recNo = 0;     // 0: not known
    std::int64_t m_fromEnd = -1;  // records after the current one, when known and m_recNo is not
    std::int64_t m_count = -1;    // the record count while the store's change mark stays
    std::uint64_t m_countMark = 0;

    bool m_cached = false;
    QList<Row> m_cache;
    mutable int m_cacheHint = 0;
    QList<PendingChange> m_pending;
    std::int64_t m_nextTemporaryRid = -1;
};

}  // namespace chronodex::db
