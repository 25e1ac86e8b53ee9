#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <atomic>
#include <mutex>

#include "schemaversion.h"
#include "storeaddress.h"
#include "storebackend.h"

struct pg_conn;
struct pg_result;

namespace chronodex::db {

class PgParams;
struct StoredIndex;

// A store on a PostgreSQL server, spoken to through libpq: every statement prepared once per
// connection and run with its values bound in binary form; bulk appends go through COPY.
//
// Stored forms, the same as the embedded store's so that both order and compare alike: texts
// are `text COLLATE "C"` (byte order of UTF-8, which is SQLite's order), Long, Short and
// Logical fields `bigint`, Number and Time `double precision`, Date `date`. A blank is never
// NULL but the smallest value of its column (texts the empty text, dates -infinity), which keeps
// blanks apart from 0, makes them sort first and keeps row comparisons total for the cursor's
// moves. Each table has a "_rid" identity column that breaks ties as SQLite's row id does.
//
// A write transaction takes one transaction-level advisory lock of the database in begin(), so
// that writers follow one another as with SQLite's BEGIN IMMEDIATE: a read-then-write batch
// (conversion, authorisation, the poll's counters) reads what the previous writer committed and
// nobody writes in between. Single writes outside a transaction run on their own, as on SQLite.
//
// Change mark: every table has a statement trigger that notifies one channel of the store; the
// connection listens to it. The mark moves with this connection's own writes and transaction
// ends at once, with the writes of any other connection of this process at once (a process-wide
// generation), and with another program's commit when its notice arrives. The plans keep record
// counts, rows read ahead on cursor moves and a whole selection for key lookups while the mark
// stays. The one weakness: the server sends another program's notice at its commit, so a cached
// read sees that commit when the notice has arrived (microseconds on a LAN), not a round trip
// after the commit. Inside a write transaction the mark moves at every call, so nothing is
// served from a cache there. A store of an older version, whose tables may lack the trigger,
// that this user may not upgrade keeps no mark: every count, move and lookup is then a round trip.
class PostgresBackend : public StoreBackend {
public:
    PostgresBackend() = default;
    ~PostgresBackend() override;
    PostgresBackend(const PostgresBackend&) = delete;
    PostgresBackend& operator=(const PostgresBackend&) = delete;

    DbError open(const StoreAddress& address);
    void close();
    const StoreAddress& address() const { return m_address; }
    // Whether the database holds the tables of the suite (any of them).
    DbError holdsTables(bool* out);
    // The store's layout version (schemaversion.h), kept in the one-row table chronodex_schema;
    // 0 without it.
    DbError schemaVersion(int* out);
    // Refuses a store of a version newer than the program's, changing nothing in it.
    DbError refuseNewerSchema();
    // Brings a store of an older version to the program's: the missing steps and the new version
    // in one transaction under the write transactions' advisory lock, so that a second program
    // waits and then finds the new version. A failed step leaves the store as it was. A store
    // that this user may not upgrade (another user owns its tables) is used as it stands,
    // without the change mark. Only a store at the program's version listens for changes.
    DbError upgradeSchema() { return upgradeSchema(schemaSteps()); }
    // The same with given steps, the first from version 0 (a test's failing step).
    DbError upgradeSchema(const SchemaSteps& steps);
    SchemaSteps schemaSteps();
    // Marks a new store as made at the program's version; inside the transaction that creates
    // its tables.
    DbError stampSchema();

    DbError createTable(const TableDef& table) override;
    bool hasTable(const TableDef& table) override;
    DbError checkFields(const TableDef& table) override;
    DbError plan(const Selection& selection, std::unique_ptr<CursorPlan>* out) override;
    DbError fetchByRid(const TableDef& table, std::int64_t rid, std::optional<Row>* out) override;
    DbError insert(const TableDef& table, Row& row) override;
    DbError insertMany(const TableDef& table, QList<Row>& rows) override;
    // One COPY of the rows straight into the table, under a savepoint; when a key is held, the
    // rows go through a staging table of this session and one INSERT ... ON CONFLICT DO NOTHING
    // that says which were written. After a block with a held key the next block of the table
    // starts with the staging table, until a block has none again: a file imported twice does
    // not pay a failed COPY per block.
    DbError insertNew(const TableDef& table, QList<Row>& rows, QList<bool>* written, qsizetype* done) override;
    // The COPY goes out at once and its answer is read in finishNew: the server writes one block
    // while the caller reads the next.
    void sendNew(const TableDef& table, QList<Row> rows) override;
    DbError finishNew(QList<bool>* written, qsizetype* done) override;
    bool writesNewRowsFasterTogether() const override { return true; }
    DbError update(const TableDef& table, const Row& row) override;
    // In libpq's pipeline mode: the updates go out in blocks, each block's answers read at once.
    DbError setFieldByKeys(const TableDef& table, int field, const Value& value,
                           const QList<QList<Value>>& keys) override;
    DbError remove(const TableDef& table, std::int64_t rid) override;
    DbError removeWhere(const TableDef& table, const Condition& where, std::int64_t* removed) override;
    DbError removeReturning(const TableDef& table, const Condition& where, const QList<int>& fields,
                            QList<QList<Value>>* removed) override;
    DbError empty(const TableDef& table) override;
    DbError begin() override;
    DbError beginSnapshot() override;
    std::optional<std::uint64_t> changeMark() override;
    // From the server's transaction ids: every transaction that writes takes one, so nobody
    // wrote between this connection's commit (its id) and a later begin when the first id not
    // yet given out is the next one and none is running. Only for a transaction that asked for
    // the mark: its commit reads its own id first (one more round trip), and the begin reads the
    // server's state at the first ask. Activity in the server's other databases only makes the
    // marks differ (what was read is read again).
    std::optional<std::uint64_t> transactionMark() override;
    DbError commit() override;
    DbError rollback() override;
    DbError snapshotTo(const QString& file) override;
    DbError checkTable(const TableDef& table, int waitMs, TableCheck* out) override;
    DbError rebuildTable(const TableDef& table, const TableCheck& check, TableRebuild* out) override;
    // A bulk load drops the table's indexes (the unique ones too) and builds them again at the
    // end, in the same transaction: one sort per index instead of a btree insert per row, which
    // is where a load into a table with live indexes spends its time. DROP INDEX locks the table
    // exclusively until commit: only for a table that is new or empty and that nobody else uses.
    DbError beginBulkLoad(const TableDef& table) override;
    DbError endBulkLoad(const TableDef& table) override;

    // How a statement is planned: once, its plan kept for every later run (a prepared statement,
    // the many small reads and writes), or anew for each run with its values (a read of many
    // rows, whose best plan depends on how many rows the values select: a plan kept for any
    // values guesses a handful, and the server then sorts thousands of rows read through the
    // wrong index).
    enum class Planning { Kept, ForValues };
    // Internals shared with the plans of this backend. The result is null on failure (`error`
    // set); the caller clears it.
    pg_result* run(const QByteArray& sql, const PgParams& params, DbError* error, const QString& doing,
                   Planning planning = Planning::Kept);
    DbError failure(const QString& doing, pg_result* result = nullptr) const;
    // The mark under which the record counts of one table (its SQL name) are kept: it moves with
    // the changes to that table (this connection's writes, the notices of other programs, the
    // writes of this process's other connections) and with every change of unknown table, but
    // not with a write to another table. None inside a write transaction, whose own writes
    // change what it counts.
    std::optional<std::uint64_t> countMark(const QString& table);
    // Record counts kept while their table's count mark stays, by the count statement and its values.
    std::optional<std::int64_t> keptCount(const QString& table, std::uint64_t mark, const QByteArray& key);
    void keepCount(const QString& table, std::uint64_t mark, const QByteArray& key, std::int64_t count);

private:
    // One DELETE of the rows that pass `where`, counted into *removed; with `fields`, the values
    // of those fields of each removed row into *returned.
    DbError deleteRows(const TableDef& table, const Condition& where, const QList<int>& fields,
                       QList<QList<Value>>* returned, std::int64_t* removed);
    DbError command(const char* sql, const QString& doing);
    // The name of the statement prepared for `sql`, preparing it on first use.
    DbError prepared(const QByteArray& sql, const PgParams& params, QByteArray* name);
    // Listens to the store's channel, once the store is known to be at the program's version
    // (every table notifies); false when the store keeps no mark.
    bool watchChanges();
    DbError addChangeTriggers();
    DbError addSystemLongestDay();
    DbError createTablesSince(int version);
    DbError setSchemaVersion(int version);
    DbError mayUpgrade(bool* out);
    // Adds the change trigger to one table (and its function when missing).
    DbError addChangeTrigger(const TableDef& table);
    // This connection changed the store or ended a transaction: the mark moves now. With a
    // table, the change is a write to that table, which moves its count mark too.
    void noteOwnChange();
    void noteOwnChange(const TableDef& table);
    // A change of unknown table (a connection lost, a notice without a table): every count mark moves.
    void noteUnknownChange();
    // Maintenance: the stored columns of a table with their types (none when it is missing), and
    // whether a stored index exists and holds what the catalogue says.
    DbError storedColumns(const TableDef& table, QHash<QString, QByteArray>* out);
    DbError indexMatches(const TableDef& table, const StoredIndex& index, bool* exists, bool* matches);
    // Copies one table as it stands into the snapshot's store.
    DbError snapshotTable(const TableDef& table, StoreBackend& target);
    // What every new connection is told first: its encoding and lock wait.
    DbError setUpSession();
    // After a failure: when the server dropped the connection, connects again so that the next
    // statement works, and says so.
    bool reconnectIfDropped();
    DbError lostTransaction() const;
    pg_result* runOnce(const QByteArray& sql, const PgParams& params, DbError* error, const QString& doing,
                       Planning planning, bool* sent);

    // Copies `rows` into the table named `into` (the fields of `table`, led by each row's
    // position in `rows` when `withPosition`); KeyViolation when a unique key refused one.
    DbError copyRows(const QByteArray& into, const TableDef& table, const QList<Row>& rows, bool withPosition);
    // copyRows in two halves: the rows sent, then the server's answer.
    DbError copySend(const QByteArray& into, const TableDef& table, const QList<Row>& rows, bool withPosition);
    DbError copyResult(const TableDef& table);
    // Whether new rows may go by COPY under a savepoint.
    bool newRowsByCopy(const TableDef& table) const;
    // The rest of insertNew once the rows were copied (or, `staged`, put through the staging
    // table) under the savepoint with the outcome `e`.
    DbError endNew(const TableDef& table, QList<Row>& rows, DbError e, bool staged, QList<bool>* written,
                   qsizetype* done);
    // insertNew through the staging table, under the caller's savepoint.
    DbError insertThroughStaging(const TableDef& table, const QList<Row>& rows, QList<bool>* written);

    pg_conn* m_conn = nullptr;
    // The tables whose last block of new rows held a key already stored (insertNew).
    QSet<QString> m_heldKeysLastBlock;
    // A sendNew whose COPY is under way (its savepoint made), or whose start failed.
    bool m_newSent = false;
    DbError m_newSendError;
    StoreAddress m_address;
    // Prepared statements of this connection by their text.
    QHash<QByteArray, QByteArray> m_prepared;
    bool m_inTransaction = false;
    bool m_writeTransaction = false;

    // The change mark: counts the changes seen by this connection; none when m_watching is off.
    bool m_watching = false;
    std::uint64_t m_changes = 0;
    // The count marks: changes of unknown table, changes by table seen by this connection (its
    // own writes and other programs' notices), and its own share of the process's writes by table.
    std::uint64_t m_unknownChanges = 0;
    QHash<QString, std::uint64_t> m_tableChanges;
    QHash<QString, std::uint64_t> m_ownTableWrites;
    struct KeptCounts {
        std::uint64_t mark = 0;
        QHash<QByteArray, std::int64_t> counts;
    };
    QHash<QString, KeptCounts> m_counts;
    // Moves with the writes and commits of every connection of this process.
    static std::atomic<std::uint64_t> s_generation;
    // The writes by table and the changes of unknown table of every connection of this process.
    static std::mutex s_tableWritesMutex;
    static QHash<QString, std::uint64_t> s_tableWrites;
    static std::atomic<std::uint64_t> s_unknownChanges;
    // The transaction mark: the one after this connection's last commit, the one of the
    // transaction under way once asked (read at most once a transaction), and this connection's
    // change count at its begin (a transaction that wrote before asking gets none).
    std::optional<std::uint64_t> m_commitMark;
    std::optional<std::uint64_t> m_beginMark;
    bool m_beginMarkRead = false;
    std::uint64_t m_changesAtBegin = 0;
    // The server dropped the connection inside a write transaction: every statement is refused
    // until the caller ends it, so that nothing after the cut is written outside the transaction.
    bool m_transactionLost = false;
};

}  // namespace chronodex::db
