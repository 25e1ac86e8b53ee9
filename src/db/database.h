#pragma once

#include <QString>
#include <memory>

#include "catalogue.h"
#include "dberror.h"
#include "storebackend.h"
#include "storeclaim.h"
#include "storecopy.h"

class QDateTime;

namespace chronodex::db {

class AliasStore;
class PostgresBackend;

// One open data folder: the store that holds its tables. A store is named by its location:
// the data folder's path, or the address of a database on a PostgreSQL server
// ("postgresql://user@host:port/database", see StoreAddress); folder() gives it back, so that a
// worker thread opens the same store whatever its kind. Every cursor and every batch of work
// reaches the tables through it. A Database belongs to the thread that opened it; a worker
// thread opens its own.
class Database {
public:
    // The store's file inside a data folder.
    static constexpr const char* kStoreFileName = "chronodex.sqlite";

    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens the store of an existing data folder; a folder without one is an error that names it.
    DbError open(const QString& dataFolder);
    // Opens the store as it stands, without making outdated or missing indexes again: a table
    // whose index cannot be made (a key held twice) must still be open to be checked and rebuilt.
    DbError openForMaintenance(const QString& dataFolder);
    // Opens the data folder of an alias ("QTA").
    DbError openAlias(const AliasStore& aliases, const QString& alias);
    void close();
    bool isOpen() const { return m_backend != nullptr; }
    // A data folder (or store file) that cannot be written is opened for reading only; every
    // write then fails with a ReadOnly error that says so.
    bool isReadOnly() const { return m_readOnly; }
    QString folder() const { return m_folder; }
    StoreBackend& backend() { return *m_backend; }

    // Whether the store holds a table with every field of its layout; the error names the table
    // and the missing fields. A program checks the tables it writes before it starts work that
    // cannot be done again (a clock forgets the records it handed over).
    DbError checkTable(const QString& fileName);

    // The layout of a table by file name in any case; UnknownTable names the file otherwise.
    static DbError tableDef(const QString& fileName, const TableDef** out);

    // Whether a location names a store on a server rather than a data folder.
    static bool isServerStore(const QString& location);
    // Copies every table from the store at `from` to the store at `to` (made when missing, its
    // tables empty), either kind to either kind, and checks the counts of rows.
    static DbError copyStore(const QString& from, const QString& to, const CopyProgress& progress = {});

    // Makes a new data folder (or the tables of an empty server database): the store with the thirteen tables
    // and their indexes, and an empty poin01.dbf in `exportFolder` when one is given. Existing tables are
    // kept.
    static DbError createDataFolder(const QString& dataFolder, const QString& exportFolder = {});
    static bool holdsStore(const QString& dataFolder);

    // The store of a data folder as files, for the backup. The files beside the store that
    // belong to it (journal, shared memory, lock file) are never archived or restored alone.
    static QString storeFile(const QString& dataFolder);
    static bool isStoreFile(const QString& path);
    static bool isStoreCompanion(const QString& path);
    static QDateTime storeLastChange(const QString& dataFolder);
    // Whether anybody, of this program or another, has the folder's store open, reading or not.
    static bool storeInUse(const QString& dataFolder);
    // Sole use of the folder's store, for a restore that replaces it: StoreInUse while anybody
    // has it open; while the claim is held nobody can open it.
    static DbError claimStore(const QString& dataFolder, std::unique_ptr<StoreClaim>* out);

    // A consistent copy of the store, taken while other programs may be writing.
    DbError snapshotStore(const QString& targetFile);

    // Batch work straight on the store, without a cursor's edit buffer and signals, which serve
    // windows. The values are stored as given: the caller fits them to their fields first.
    // A new row; its rid is set. KeyViolation when its primary key is held already.
    DbError insertRow(const TableDef& table, Row& row);
    // Many new rows at once, each as insertRow: the first refusal stops and is returned.
    DbError insertRows(const TableDef& table, QList<Row>& rows);
    // Many new rows, those whose key is held left out (StoreBackend::insertNew).
    DbError insertNewRows(const TableDef& table, QList<Row>& rows, QList<bool>* written, qsizetype* done);
    // The same in two halves (StoreBackend::sendNew, finishNew).
    void sendNewRows(const TableDef& table, QList<Row> rows);
    DbError finishNewRows(QList<bool>* written, qsizetype* done);
    // Removes the rows that pass `where` (a typed condition, its values bound); *removed counts
    // them when given.
    DbError removeWhere(const TableDef& table, const Condition& where, std::int64_t* removed = nullptr);
    // Removes the rows that pass `where`; `removed` gets the values of `fields` of each one.
    DbError removeReturning(const TableDef& table, const Condition& where, const QList<int>& fields,
                            QList<QList<Value>>* removed);
    // One field set to one value in the rows of these primary keys (StoreBackend::setFieldByKeys).
    DbError setFieldByKeys(const TableDef& table, int field, const Value& value, const QList<QList<Value>>& keys);
    DbError emptyTable(const TableDef& table);
    // A plan that reads the rows of a selection, for a reader that walks many of them.
    DbError plan(const Selection& selection, std::unique_ptr<CursorPlan>* out);
    // Every row of `table` that passes `where`, in primary key order: for the small tables read
    // whole (closed dates, the journal).
    DbError readInKeyOrder(const TableDef& table, const Condition& where, QList<Row>* rows);
    // Changes whenever anybody commits a write, when the store can tell (see StoreBackend).
    std::optional<std::uint64_t> transactionMark();
    // The table checked against its layout and keys, and rebuilt from what can be read of it.
    DbError checkTableStorage(const TableDef& table, int waitMs, TableCheck* out);
    DbError rebuildTable(const TableDef& table, const TableCheck& check, TableRebuild* out);

    // Transactions nest: only the outermost begins and commits; a rollback inside makes the
    // outermost roll back too.
    DbError beginTransaction();
    DbError commitTransaction();
    void rollbackTransaction();
    bool inTransaction() const { return m_depth > 0; }

private:
    static DbError openServer(const QString& location, std::unique_ptr<PostgresBackend>* out,
                              bool create = false);
    DbError openStore(const QString& dataFolder, bool upgrade);
    QString m_folder;
    std::unique_ptr<StoreBackend> m_backend;
    int m_depth = 0;
    bool m_rollbackOnly = false;
    bool m_readOnly = false;
};

// Begins a transaction when made; rolls it back when destroyed unless commit() succeeded.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // The error of beginning, if any; nothing should be written after one.
    const DbError& beginError() const { return m_beginError; }
    DbError commit();

private:
    Database& m_db;
    DbError m_beginError;
    bool m_open = false;
};

}  // namespace chronodex::db
