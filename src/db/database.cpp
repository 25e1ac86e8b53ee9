/*
 * Opens the store that a location names, a SQLite file in a data folder or a database on a
 * PostgreSQL server, and passes work on tables to the backend held in m_backend. That pointer is
 * set only once opening has succeeded; while it is null, calls on tables answer with an error or
 * do nothing. Transactions are counted in m_depth, so that nested ones share a single transaction
 * of the backend, and Transaction ties one level to a scope. The static functions make, copy or
 * inspect a store by its location.
 */
#include "database.h"

#include "enginemessages.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include "aliasstore.h"
#include "dbasefile.h"
#include "postgresbackend.h"
#include "schemaversion.h"
#include "sqlitebackend.h"
#include "storeaddress.h"

namespace chronodex::db {

namespace {

// Rolls back after a failure or on the way out of a transaction. The failure that led here is
// the error the caller reports; a rollback that fails as well leaves nothing written, as SQLite
// rolls an open transaction back when the connection closes.
void rollBack(StoreBackend& store) {
    // A DbError tests true when it holds an error, here as in the other ifs of this kind, so this
    // branch is the failed rollback.
    if (DbError e = store.rollback())
        qWarning("%s", qPrintable(e.message));
}

}  // namespace

Database::Database() = default;

Database::~Database() {
    close();
}

bool Database::holdsStore(const QString& dataFolder) {
    // For a server this opens a connection and drops it at return. False can mean an unreachable
    // server or a malformed address as well as a database without tables.
    if (StoreAddress::looksLikeServer(dataFolder)) {
        std::unique_ptr<PostgresBackend> server;
        return !openServer(dataFolder, &server);
    }
    return QFileInfo::exists(QDir(dataFolder).filePath(QLatin1String(kStoreFileName)));
}

bool Database::isServerStore(const QString& location) {
    return StoreAddress::looksLikeServer(location);
}

// *out is filled only at the end, so after an error the caller's pointer is as it was. `create`
// lets a database without tables through for createDataFolder, which makes them next.
DbError Database::openServer(const QString& location, std::unique_ptr<PostgresBackend>* out, bool create) {
    StoreAddress address;
    if (DbError e = StoreAddress::parse(location, &address))
        return e;
    auto server = std::make_unique<PostgresBackend>();
    if (DbError e = server->open(address))
        return e;
    if (!create) {
        bool tables = false;
        if (DbError e = server->holdsTables(&tables))
            return e;
        if (!tables)
            return {DbError::Code::StoreFailure, messages::serverStoreWithoutTables(address.describe())};
    }
    *out = std::move(server);
    return {};
}

DbError Database::open(const QString& dataFolder) {
    return openStore(dataFolder, true);
}

DbError Database::openForMaintenance(const QString& dataFolder) {
    return openStore(dataFolder, false);
}

// The store already open is closed first, so a failure leaves this Database closed, not on its
// former store. The new backend stays in a local pointer until the schema step has passed; an
// early return destroys it.
DbError Database::openStore(const QString& dataFolder, bool upgrade) {
    close();
    if (isServerStore(dataFolder)) {
        std::unique_ptr<PostgresBackend> server;
        if (DbError e = openServer(dataFolder, &server))
            return e;
        // Maintenance leaves an older layout alone and asks only for the refusal of a newer one.
        if (DbError e = upgrade ? server->upgradeSchema() : server->refuseNewerSchema())
            return e;
        m_backend = std::move(server);
        m_folder = dataFolder;
        return {};
    }
    // The empty name is refused separately, as QDir takes it for the current directory and could
    // find a store there.
    if (dataFolder.isEmpty() || !holdsStore(dataFolder))
        return {DbError::Code::StoreFailure, messages::noChronodexData(dataFolder)};
    auto backend = std::make_unique<SqliteBackend>();
    if (DbError e = backend->open(QDir(dataFolder).filePath(QLatin1String(kStoreFileName)), false))
        return e;
    m_readOnly = backend->isReadOnly();
    // A store that cannot be written is read as it stands; it is upgraded by the first program
    // that opens it for writing.
    if (DbError e = upgrade ? backend->upgradeSchema() : backend->refuseNewerSchema())
        return e;
    m_backend = std::move(backend);
    m_folder = QDir::cleanPath(dataFolder);
    return {};
}

// exists() is asked first, so that an unknown alias gets AliasMissing. The location goes through
// open(), so an alias may name a server as well as a folder.
DbError Database::openAlias(const AliasStore& aliases, const QString& alias) {
    if (!aliases.exists(alias))
        return {DbError::Code::AliasMissing, messages::unknownAlias(alias)};
    QString location;
    if (DbError e = aliases.storeLocation(alias, &location))
        return e;
    return open(location);
}

// One rollback serves any depth, since the backend began one transaction; it has to come before
// the reset, while the backend still exists. m_folder is kept, so isOpen() tells whether a store
// is open and folder() does not.
void Database::close() {
    if (m_backend && m_depth > 0)
        rollBack(*m_backend);
    m_backend.reset();
    m_depth = 0;
    m_rollbackOnly = false;
    m_readOnly = false;
}

DbError Database::checkTable(const QString& fileName) {
    const TableDef* def = nullptr;
    if (DbError e = tableDef(fileName, &def))
        return e;
    if (!m_backend)
        return {DbError::Code::StoreFailure, messages::storeNotOpenFor(fileName)};
    return m_backend->checkFields(*def);
}

DbError Database::tableDef(const QString& fileName, const TableDef** out) {
    *out = Catalogue::find(fileName);
    if (!*out)
        return {DbError::Code::UnknownTable, messages::unknownTable(fileName)};
    return {};
}

namespace {

// The tables of a new store, stamped with the program's version; a store that holds tables
// already is upgraded first and gets only the tables it lacks.
template <class Store>
DbError createTables(Store& store) {
    // The version is read first, so that a store newer than kSchemaVersion is turned away before
    // anything is written to it.
    int version = 0;
    if (DbError e = store.schemaVersion(&version))
        return e;
    if (version > kSchemaVersion)
        return store.refuseNewerSchema();
    bool holdsTables = false;
    // One table found makes this an existing store, and hasTable is not asked again after that.
    // The dBase table does not count, as it is not in the store.
    for (const TableDef& t : Catalogue::tables())
        holdsTables = holdsTables || (!t.dbase && store.hasTable(t));
    if (holdsTables)
        if (DbError e = store.upgradeSchema())
            return e;
    // One transaction covers the tables and the stamp: a failure at the fifth table takes back the
    // first four too. The upgrade above is called before it and is not part of it.
    if (DbError e = store.begin())
        return e;
    for (const TableDef& t : Catalogue::tables()) {
        if (t.dbase)
            continue;
        if (DbError e = store.createTable(t)) {
            rollBack(store);
            return e;
        }
    }
    // A store that held tables already went through upgradeSchema, so only a new one is stamped
    // here.
    if (!holdsTables)
        if (DbError e = store.stampSchema()) {
            rollBack(store);
            return e;
        }
    return store.commit();
}

}  // namespace

// Leaves nothing open: both backends are local and end with their blocks, so copyStore opens the
// target itself afterwards.
DbError Database::createDataFolder(const QString& dataFolder, const QString& exportFolder) {
    if (isServerStore(dataFolder)) {
        std::unique_ptr<PostgresBackend> server;
        if (DbError e = openServer(dataFolder, &server, true))
            return e;
        if (DbError e = createTables(*server))
            return e;
    } else {
        if (!QDir().mkpath(dataFolder))
            return {DbError::Code::StoreFailure, messages::cannotCreateFolder(dataFolder)};
        SqliteBackend store;
        if (DbError e = store.open(QDir(dataFolder).filePath(QLatin1String(kStoreFileName)), true))
            return e;
        if (DbError e = createTables(store))
            return e;
    }
    // Without an export folder no poin01.dbf is made. A file that is there already is kept with
    // its records, since only a missing one is created.
    if (!exportFolder.isEmpty()) {
        if (!QDir().mkpath(exportFolder))
            return {DbError::Code::StoreFailure, messages::cannotCreateFolder(exportFolder)};
        const QString dbf = QDir(exportFolder).filePath(QStringLiteral("poin01.dbf"));
        if (!QFileInfo::exists(dbf))
            if (DbError e = DbaseFile::create(dbf))
                return e;
    }
    return {};
}

// Absolute and cleaned, so that "data" and "./data" give the same text and isStoreCompanion can
// compare paths.
QString Database::storeFile(const QString& dataFolder) {
    return QDir::cleanPath(QDir(dataFolder).absoluteFilePath(QLatin1String(kStoreFileName)));
}

// Judged by the file name alone: the folder does not matter and the file need not exist.
bool Database::isStoreFile(const QString& path) {
    return QFileInfo(path).fileName() == QLatin1String(kStoreFileName);
}

bool Database::isStoreCompanion(const QString& path) {
    const QFileInfo info(path);
    return SqliteBackend::isCompanionOf(QDir::cleanPath(info.absoluteFilePath()),
                                        storeFile(info.absolutePath()));
}

QDateTime Database::storeLastChange(const QString& dataFolder) {
    return SqliteBackend::lastChange(storeFile(dataFolder));
}

bool Database::storeInUse(const QString& dataFolder) {
    // The server is not asked, so false here does not mean that nobody is connected to it.
    if (isServerStore(dataFolder))
        return false;
    return SqliteBackend::inUse(storeFile(dataFolder));
}

DbError Database::claimStore(const QString& dataFolder, std::unique_ptr<StoreClaim>* out) {
    return SqliteBackend::claim(storeFile(dataFolder), out);
}

DbError Database::copyStore(const QString& from, const QString& to, const CopyProgress& progress) {
    Database source, target;
    // The source is opened first, so a bad one is reported before anything is made at the target.
    // This open also upgrades the source when it can be written.
    if (DbError e = source.open(from))
        return e;
    if (DbError e = createDataFolder(to))
        return e;
    if (DbError e = target.open(to))
        return e;
    return copyStoreTables(*source.m_backend, *target.m_backend, progress);
}

DbError Database::snapshotStore(const QString& targetFile) {
    if (!m_backend)
        return {DbError::Code::StoreFailure, messages::storeNotOpen()};
    return m_backend->snapshotTo(targetFile);
}

namespace {
DbError notOpenError() {
    return {DbError::Code::StoreFailure, messages::storeNotOpen()};
}
}  // namespace

// This call and the similar ones below begin no transaction here; a caller that needs several of
// them to hold together puts them inside a Transaction.
DbError Database::insertRow(const TableDef& table, Row& row) {
    return m_backend ? m_backend->insert(table, row) : notOpenError();
}

DbError Database::insertRows(const TableDef& table, QList<Row>& rows) {
    return m_backend ? m_backend->insertMany(table, rows) : notOpenError();
}

// `done` must be given, and reads 0 even when no store is open; `written` is left alone in that
// case.
DbError Database::insertNewRows(const TableDef& table, QList<Row>& rows, QList<bool>* written, qsizetype* done) {
    *done = 0;
    return m_backend ? m_backend->insertNew(table, rows, written, done) : notOpenError();
}

// Returns no error: with no store open the rows are dropped, and finishNewRows reports it.
void Database::sendNewRows(const TableDef& table, QList<Row> rows) {
    if (m_backend)
        m_backend->sendNew(table, std::move(rows));
}

DbError Database::finishNewRows(QList<bool>* written, qsizetype* done) {
    *done = 0;
    written->clear();
    return m_backend ? m_backend->finishNew(written, done) : notOpenError();
}

DbError Database::setFieldByKeys(const TableDef& table, int field, const Value& value,
                                 const QList<QList<Value>>& keys) {
    return m_backend ? m_backend->setFieldByKeys(table, field, value, keys) : notOpenError();
}

DbError Database::removeWhere(const TableDef& table, const Condition& where, std::int64_t* removed) {
    return m_backend ? m_backend->removeWhere(table, where, removed) : notOpenError();
}

DbError Database::removeReturning(const TableDef& table, const Condition& where, const QList<int>& fields,
                                  QList<QList<Value>>* removed) {
    return m_backend ? m_backend->removeReturning(table, where, fields, removed) : notOpenError();
}

DbError Database::emptyTable(const TableDef& table) {
    return m_backend ? m_backend->empty(table) : notOpenError();
}

DbError Database::plan(const Selection& selection, std::unique_ptr<CursorPlan>* out) {
    return m_backend ? m_backend->plan(selection, out) : notOpenError();
}

// The selection carries table.primary, whose order also settles ties of a key that is not unique.
// this-> reaches the method that the local `plan` hides.
DbError Database::readInKeyOrder(const TableDef& table, const Condition& where, QList<Row>* rows) {
    std::unique_ptr<CursorPlan> plan;
    if (DbError e = this->plan(Selection{&table, table.primary.fields, where, &table.primary}, &plan))
        return e;
    return plan->fetchAll(rows);
}

std::optional<std::uint64_t> Database::transactionMark() {
    return m_backend ? m_backend->transactionMark() : std::nullopt;
}

DbError Database::checkTableStorage(const TableDef& table, int waitMs, TableCheck* out) {
    return m_backend ? m_backend->checkTable(table, waitMs, out) : notOpenError();
}

// `check` is what checkTableStorage filled in for the same table, so that call comes first.
DbError Database::rebuildTable(const TableDef& table, const TableCheck& check, TableRebuild* out) {
    return m_backend ? m_backend->rebuildTable(table, check, out) : notOpenError();
}

// The depth rises only after begin() succeeded, so a failed call needs no matching commit or
// rollback. Begin, begin, rollback, commit takes the depth through 1, 2, 1, 0: the inner rollback
// sets m_rollbackOnly, and the last commit then rolls back and returns an error.
DbError Database::beginTransaction() {
    if (!m_backend)
        return {DbError::Code::StoreFailure, messages::storeNotOpen()};
    if (m_depth == 0) {
        if (DbError e = m_backend->begin())
            return e;
        m_rollbackOnly = false;
    }
    ++m_depth;
    return {};
}

DbError Database::commitTransaction() {
    if (m_depth == 0)
        return {DbError::Code::StoreFailure, messages::noTransactionToCommit()};
    // An inner commit writes nothing yet; its success says only that the level is closed.
    if (--m_depth > 0)
        return {};
    if (m_rollbackOnly) {
        rollBack(*m_backend);
        return {DbError::Code::StoreFailure, messages::transactionRolledBack()};
    }
    // A failed commit is rolled back here with the depth already at 0, so the caller has nothing
    // left to undo.
    if (DbError e = m_backend->commit()) {
        rollBack(*m_backend);
        return e;
    }
    return {};
}

void Database::rollbackTransaction() {
    // Also met after close(), which sets the depth to 0 while a Transaction may still hold its
    // level.
    if (m_depth == 0)
        return;
    if (--m_depth > 0) {
        m_rollbackOnly = true;
        return;
    }
    rollBack(*m_backend);
}

// The Database has to outlive this object, which keeps a reference to it. A constructor cannot
// return an error, so a failed begin is stored for beginError() and commit().
Transaction::Transaction(Database& db) : m_db(db) {
    m_beginError = m_db.beginTransaction();
    m_open = !m_beginError;
}

Transaction::~Transaction() {
    if (m_open)
        m_db.rollbackTransaction();
}

DbError Transaction::commit() {
    // After a failed begin this gives that error again; a second commit() gets
    // noTransactionToCommit.
    if (!m_open)
        return m_beginError ? m_beginError
                            : DbError{DbError::Code::StoreFailure, messages::noTransactionToCommit()};
    // Cleared before the call, because commitTransaction gives the level up even when the commit
    // fails. Left set, it would make the destructor roll back a level that belongs to an enclosing
    // Transaction.
    m_open = false;
    return m_db.commitTransaction();
}

}  // namespace chronodex::db
