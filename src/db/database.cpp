#include "database.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include "aliasstore.h"
#include "dbasefile.h"
#include "sqlitebackend.h"

namespace chronodex::db {

Database::Database() = default;

Database::~Database() {
    close();
}

bool Database::holdsStore(const QString& dataFolder) {
    return QFileInfo::exists(QDir(dataFolder).filePath(QLatin1String(kStoreFileName)));
}

DbError Database::open(const QString& dataFolder) {
    close();
    if (dataFolder.isEmpty() || !holdsStore(dataFolder))
        return {DbError::Code::StoreFailure,
                QStringLiteral("The folder \"%1\" holds no Chronodex data.").arg(dataFolder)};
    auto backend = std::make_unique<SqliteBackend>();
    if (DbError e = backend->open(QDir(dataFolder).filePath(QLatin1String(kStoreFileName)), false))
        return e;
    m_readOnly = backend->isReadOnly();
    m_backend = std::move(backend);
    m_folder = QDir::cleanPath(dataFolder);
    return {};
}

DbError Database::openAlias(const AliasStore& aliases, const QString& alias) {
    const QString folder = aliases.path(alias);
    if (!aliases.exists(alias))
        return {DbError::Code::AliasMissing, QStringLiteral("Unknown database alias: %1").arg(alias)};
    return open(folder);
}

void Database::close() {
    if (m_backend && m_depth > 0)
        m_backend->rollback();
    m_backend.reset();
    m_depth = 0;
    m_rollbackOnly = false;
    m_readOnly = false;
}

DbError Database::tableDef(const QString& fileName, const TableDef** out) {
    *out = Catalogue::find(fileName);
    if (!*out)
        return {DbError::Code::UnknownTable, QStringLiteral("Table does not exist: %1").arg(fileName)};
    return {};
}

DbError Database::createDataFolder(const QString& dataFolder, const QString& exportFolder) {
    if (!QDir().mkpath(dataFolder))
        return {DbError::Code::StoreFailure, QStringLiteral("Cannot create the folder %1").arg(dataFolder)};
    SqliteBackend store;
    if (DbError e = store.open(QDir(dataFolder).filePath(QLatin1String(kStoreFileName)), true))
        return e;
    if (DbError e = store.begin())
        return e;
    for (const TableDef& t : Catalogue::tables()) {
        if (t.dbase)
            continue;
        if (DbError e = store.createTable(t)) {
            store.rollback();
            return e;
        }
    }
    if (DbError e = store.commit())
        return e;
    if (!exportFolder.isEmpty()) {
        if (!QDir().mkpath(exportFolder))
            return {DbError::Code::StoreFailure,
                    QStringLiteral("Cannot create the folder %1").arg(exportFolder)};
        const QString dbf = QDir(exportFolder).filePath(QStringLiteral("poin01.dbf"));
        if (!QFileInfo::exists(dbf))
            if (DbError e = DbaseFile::create(dbf))
                return e;
    }
    return {};
}

QString Database::storeFile(const QString& dataFolder) {
    return QDir::cleanPath(QDir(dataFolder).absoluteFilePath(QLatin1String(kStoreFileName)));
}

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
    return SqliteBackend::inUse(storeFile(dataFolder));
}

DbError Database::claimStore(const QString& dataFolder, std::unique_ptr<StoreClaim>* out) {
    return SqliteBackend::claim(storeFile(dataFolder), out);
}

DbError Database::snapshotStore(const QString& targetFile) {
    if (!m_backend)
        return {DbError::Code::StoreFailure, QStringLiteral("The data store is not open.")};
    return m_backend->snapshotTo(targetFile);
}

DbError Database::beginTransaction() {
    if (!m_backend)
        return {DbError::Code::StoreFailure, QStringLiteral("The data store is not open.")};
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
        return {DbError::Code::StoreFailure, QStringLiteral("No transaction to commit.")};
    if (--m_depth > 0)
        return {};
    if (m_rollbackOnly) {
        m_backend->rollback();
        return {DbError::Code::StoreFailure, QStringLiteral("The transaction was rolled back.")};
    }
    if (DbError e = m_backend->commit()) {
        m_backend->rollback();
        return e;
    }
    return {};
}

void Database::rollbackTransaction() {
    if (m_depth == 0)
        return;
    if (--m_depth > 0) {
        m_rollbackOnly = true;
        return;
    }
    m_backend->rollback();
}

Transaction::Transaction(Database& db) : m_db(db) {
    m_beginError = m_db.beginTransaction();
    m_open = !m_beginError;
}

Transaction::~Transaction() {
    if (m_open)
        m_db.rollbackTransaction();
}

DbError Transaction::commit() {
    if (!m_open)
        return m_beginError
                   ? m_beginError
                   : DbError{DbError::Code::StoreFailure, QStringLiteral("No transaction to commit.")};
    m_open = false;
    return m_db.commitTransaction();
}

}  // namespace chronodex::db
