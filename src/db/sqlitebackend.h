#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <limits>

#include "schemaversion.h"
#include "storebackend.h"
#include "storelock.h"

#include <QDateTime>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace chronodex::db {

// An index of the catalogue as the store keeps it: "Card$ixCardNumCar", "Card$primary". Indexes
// that the primary index serves are not kept.
struct StoredIndex {
    QByteArray name;
    const IndexDef* def = nullptr;
};
QByteArray storedIndexName(const TableDef& table, const IndexDef& index);
QList<StoredIndex> storedIndexes(const TableDef& table);

class StoreClaim;

// The embedded store: every table of a data folder in one SQLite database file, in WAL mode so
// that readers never wait for a writer, with a busy time-out so that two programs writing at
// once wait for each other instead of failing. A connection belongs to the thread that opened it.
//
// Blank values are stored as the smallest value of their column's storage type (texts as the
// empty text), so that no column is ever NULL: blanks sort first and row-value comparisons
// stay total, which lets every cursor move run as one index seek.
//
// A read outside a read scope is a statement of its own, which takes the store's read lock and
// so sees the latest commit of every program. Inside a scope (ReadScope) the reads share one read
// transaction from the first of them to the end of the outermost scope: the read lock is taken
// once for the batch instead of for every statement (two system calls each, which dominate a key
// lookup). A write or a transaction inside a scope ends that read transaction first: it never
// becomes a write transaction, which would fail at once (SQLITE_BUSY_SNAPSHOT) whenever another
// program had committed since it began, and the write commits as it does outside a scope.
//
// Every connection holds the store's lock shared (StoreLock) from before it opens the file until
// it closes it, so that a restore never replaces the store under a program that has it open.
// A store whose folder or file cannot be written is opened for reading only: reads work, and
// every write fails with a ReadOnly error that says why.
class SqliteBackend : public StoreBackend {
public:
    SqliteBackend() = default;
    ~SqliteBackend() override;
    SqliteBackend(const SqliteBackend&) = delete;
    SqliteBackend& operator=(const SqliteBackend&) = delete;

    // Private: a store file that no other program knows of yet (a restored copy before it takes
    // a store's place), opened as it stands: no lock, no switch to WAL.
    enum class Sharing { Shared, Private };
    DbError open(const QString& file, bool create, Sharing sharing = Sharing::Shared);
    void close();
    // The store's layout version (schemaversion.h), kept in the file's user version.
    DbError schemaVersion(int* out);
    // Refuses a store of a version newer than the program's, changing nothing in it; open()
    // does so before it writes anything.
    DbError refuseNewerSchema();
    // Brings a store of an older version to the program's: under the write lock, a copy of the
    // store beside it first (upgradeBackupFile), then the missing steps and the new version in
    // one transaction. A failed copy or step leaves the store as it was. A program that waited
    // for another's upgrade finds the new version and does nothing. A store that cannot be
    // written is left as it stands: it still reads, the steps change nothing that reads need.
    DbError upgradeSchema() { return upgradeSchema(schemaSteps()); }
    // The same with given steps, the first from version 0 (a test's failing step).
    DbError upgradeSchema(const SchemaSteps& steps);
    SchemaSteps schemaSteps();
    // Marks a new store as made at the program's version; inside the write transaction that
    // creates its tables.
    DbError stampSchema();
    // The copy of `storeFile` taken before it is upgraded from `version`.
    static QString upgradeBackupFile(const QString& storeFile, int version);
    bool isReadOnly() const { return m_readOnly; }

    // The files SQLite keeps beside a store ("-wal", "-shm", "-journal") and the store's lock
    // file: they belong to the store and are never copied or restored on their own.
    static bool isCompanionOf(const QString& path, const QString& storeFile);
    // The last change of a store: its own date or that of its write-ahead log, the newer.
    static QDateTime lastChange(const QString& storeFile);
    // True when any connection, of this program or another, has the store open. A program of
    // another kind (the sqlite3 shell) is seen once it has read from the store.
    static bool inUse(const QString& storeFile);
    // Sole use of the store, for replacing it; StoreInUse while anybody has it open.
    static DbError claim(const QString& storeFile, std::unique_ptr<StoreClaim>* out);
    // Whether the store file `candidate` may take the place of `storeFile`: it opens, passes the
    // store's own integrity check and holds every table of the catalogue with its fields (the
    // checks of the verification). The error says why not, in the user's words.
    static DbError checkReplacement(const QString& candidate, const QString& storeFile);

    DbError createTable(const TableDef& table) override;
    bool hasTable(const TableDef& table) override;
    DbError checkFields(const TableDef& table) override;
    DbError plan(const Selection& selection, std::unique_ptr<CursorPlan>* out) override;
    DbError fetchByRid(const TableDef& table, std::int64_t rid, std::optional<Row>* out) override;
    DbError insert(const TableDef& table, Row& row) override;
    DbError update(const TableDef& table, const Row& row) override;
    DbError remove(const TableDef& table, std::int64_t rid) override;
    DbError removeWhere(const TableDef& table, const Condition& where, std::int64_t* removed) override;
    DbError removeReturning(const TableDef& table, const Condition& where, const QList<int>& fields,
                            QList<QList<Value>>* removed) override;
    DbError empty(const TableDef& table) override;
    DbError begin() override;
    DbError beginSnapshot() override;
    DbError commit() override;
    DbError rollback() override;
    void beginReadScope() override;
    void endReadScope() override;
    std::optional<std::uint64_t> changeMark() override;
    std::optional<std::uint64_t> transactionMark() override;
    // sqlitemaintenance.cpp
    DbError checkTable(const TableDef& table, int waitMs, TableCheck* out) override;
    DbError rebuildTable(const TableDef& table, const TableCheck& check, TableRebuild* out) override;
    // sqlitebulkload.cpp
    DbError beginBulkLoad(const TableDef& table) override;
    DbError endBulkLoad(const TableDef& table) override;

    // How a blank is stored in an integer and a real column (texts: the empty text).
    static constexpr std::int64_t kBlankInteger = std::numeric_limits<std::int64_t>::min();
    static constexpr double kBlankReal = -std::numeric_limits<double>::max();
    // How long a statement waits for another program's write transaction.
    static constexpr int kBusyTimeoutMs = 30000;

    DbError snapshotTo(const QString& file) override;

    // Internals shared with the plans of this backend.
    void beginRead();
    sqlite3_stmt* statement(const QByteArray& sql, DbError* error);
    // The statements of single-record writes and reads, prepared once per table.
    enum class RecordStatement { Insert, Update, Remove, ByRid };
    sqlite3_stmt* recordStatement(const TableDef& table, RecordStatement kind, DbError* error);
    DbError failure(const QString& what) const;
    sqlite3* handle() const { return m_db; }

private:
    // One DELETE of the rows that pass `where`, counted into *removed; with `fields`, the values
    // of those fields of each removed row into *returned.
    DbError deleteRows(const TableDef& table, const Condition& where, const QList<int>& fields,
                       QList<QList<Value>>* returned, std::int64_t* removed);
    DbError exec(const char* sql);
    DbError indexColumns(const QByteArray& name, QStringList* columns);
    DbError outdatedIndexes(QList<QPair<const TableDef*, StoredIndex>>* out);
    DbError remakeOutdatedIndexes();
    DbError addSystemLongestDay();
    DbError createTablesSince(int version);
    DbError setSchemaVersion(int version);
    DbError backUpBeforeUpgrade(int version);
    void beforeWrite();
    void endReadSnapshot();
    std::optional<std::uint64_t> storedMark() const;
    DbError readOnlyFailure(const QString& what) const;

    sqlite3* m_db = nullptr;
    QString m_file;
    StoreLock m_lock;
    bool m_readOnly = false;
    QHash<QByteArray, sqlite3_stmt*> m_statements;
    QHash<QPair<const TableDef*, int>, sqlite3_stmt*> m_recordStatements;
    bool m_writeTransaction = false;
    // Moves the change mark: a rollback takes back changes that the change count has counted.
    std::uint64_t m_rollbacks = 0;
    // Read scopes open (nested ones count) and whether their read transaction has begun.
    int m_readScopes = 0;
    bool m_readSnapshot = false;
};

}  // namespace chronodex::db
