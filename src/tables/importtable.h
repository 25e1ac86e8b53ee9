#pragma once

#include <QList>

#include "db/dberror.h"
#include "db/record.h"
#include "db/table.h"
#include "db/value.h"
#include "tables/importrow.h"

namespace chronodex::db {
class Database;
}

namespace chronodex::tables {

// Positions of the Import.DB fields in its records; the catalogue's layout, checked by a test.
enum ImportField : int {
    Num_succ,
    Card_id,
    Date_trav,
    Punch_time,
    Code_val,
    Id,
    Security,
    DST,
    Super_id,
    Super_code,
    Field10,
    Field12,
    Field13,
    Field14,
    ImportFieldCount
};

// Punch times are stored as fractions of a day.
double timeToDays(const QTime& time);
QTime daysToTime(double days);

// An ImportRow as the values of an Import.DB record, in field order, and back.
QList<db::Value> importRowValues(const ImportRow& row);
ImportRow importRowFromValues(const QList<db::Value>& values);
// The same into a list of ImportFieldCount values, reusing it.
void setImportRowValues(const ImportRow& row, QList<db::Value>* values);

// Puts Import.DB rows in the order of its primary key (branch, card, date, time, code); rows
// read through another index for speed come back to the order in which they are worked.
void sortInKeyOrder(QList<db::Row>* rows);

// The primary key values of Import.DB, for a key lookup.
QList<db::Value> importKeyValues(const ImportKey& key);

// The one writer of new Import.DB rows, for the poll and the punch data file import alike: each
// row is checked against the fields (texts to their sizes, without control characters) and
// written straight to the store, without a cursor's edit buffer or signals, which a million
// rows that nobody watches have no use for. The store's unique key finds a row that is there
// already, which saves looking for it first. It belongs to the thread of its Database.
class ImportTable {
public:
    explicit ImportTable(db::Database& db);

    db::DbError open();
    bool isOpen() const { return m_table.isOpen(); }

    // Whether a row with `key` is stored; *error says when it could not be looked up.
    bool contains(const ImportKey& key, db::DbError* error);
    // Adds `row`. A row whose key is stored already is refused with KeyViolation; a value that
    // does not fit its field with ValueDoesNotFit, naming the field. Either leaves the store as
    // it was.
    db::DbError insert(const ImportRow& row);

    // Many rows at once (a data file's lines): queue() checks a row as insert() does and keeps
    // it, failing with ValueDoesNotFit and keeping nothing when a value does not fit;
    // writeQueued() writes the kept rows in one go (db::StoreBackend::insertNew): (*written)[i]
    // tells whether the i-th was written or refused because its key is held (by a stored row
    // or one queued before it); a failure stops at the row *done, whose rows before stay
    // written or refused and whose rows after are not written. The queue is empty afterwards.
    db::DbError queue(const ImportRow& row);
    qsizetype queued() const { return m_queue.size(); }
    // Whether the store writes queued rows faster than inserted ones.
    bool queueingPays() const;
    db::DbError writeQueued(QList<bool>* written, qsizetype* done);
    // writeQueued in two halves, so that the next rows are read while the store writes these:
    // sendQueued() starts on the queue (which is empty afterwards) and finishSent() gives the
    // outcome. A failure of the start comes with finishSent().
    void sendQueued();
    db::DbError finishSent(QList<bool>* written, qsizetype* done);
    // Forgets the queued rows without writing them.
    void dropQueued() { m_queue.clear(); }

private:
    db::DbError fitted(QList<db::Value>* values);

    db::Database& m_db;
    db::Table m_table;  // the look-ups by key
    db::Row m_values;   // reused from row to row
    QList<db::Row> m_queue;
};

// Marks an Import.DB record (given by its values) "E" in Field14 unless it is already, through
// `import` open on Import.DB: the conversion refused it and the next one leaves it alone.
db::DbError markImportRejected(db::Table& import, const QList<db::Value>& record);

}  // namespace chronodex::tables
