#pragma once

// Damage done to a data folder's store behind the data engine's back, as a machine that stops
// in the middle of a write leaves it, and a second program that holds the store for writing; on a
// store on a server, statements run by hand.
#include <libpq-fe.h>
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include "db/database.h"
#include "testpaths.h"

namespace chronodex::testing {

inline QString storeFile(const QString& dataFolder) {
    return QDir(dataFolder).filePath(QLatin1String(db::Database::kStoreFileName));
}

// On a store on a server (its address as `dataFolder`): runs statements with a connection of its
// own; returns the first column of the first row as a number when `count` is given.
inline bool onServer(const QString& address, const char* sql, qint64* count = nullptr) {
    PGconn* conn = PQconnectdb(address.toUtf8().constData());
    bool ok = PQstatus(conn) == CONNECTION_OK;
    if (ok) {
        PQsetNoticeProcessor(
            conn, [](void*, const char*) {}, nullptr);
        PGresult* r = PQexec(conn, sql);
        ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
        if (!ok)
            qWarning("%s", PQresultErrorMessage(r));
        if (count)
            *count = ok && PQntuples(r) > 0 ? QByteArray(PQgetvalue(r, 0, 0)).toLongLong() : -1;
        PQclear(r);
    }
    PQfinish(conn);
    return ok;
}

// Runs statements on the store with its own connection, then folds the WAL into the file.
inline bool onStore(const QString& dataFolder, const char* sql) {
    if (db::Database::isServerStore(dataFolder))
        return onServer(dataFolder, sql);
    sqlite3* s = nullptr;
    bool ok = sqlite3_open(storeFile(dataFolder).toUtf8().constData(), &s) == SQLITE_OK &&
              sqlite3_exec(s, sql, nullptr, nullptr, nullptr) == SQLITE_OK &&
              sqlite3_exec(s, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(s);
    return ok;
}

// Overwrites the first page of a table's or index's tree with bytes no tree page holds.
inline bool corruptTree(const QString& dataFolder, const char* treeName) {
    sqlite3* s = nullptr;
    sqlite3_open(storeFile(dataFolder).toUtf8().constData(), &s);
    sqlite3_exec(s, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
    sqlite3_stmt* q = nullptr;
    sqlite3_prepare_v2(
        s, "SELECT rootpage, (SELECT page_size FROM pragma_page_size) FROM sqlite_master WHERE name = ?", -1,
        &q, nullptr);
    sqlite3_bind_text(q, 1, treeName, -1, SQLITE_STATIC);
    qint64 page = 0, size = 0;
    if (sqlite3_step(q) == SQLITE_ROW) {
        page = sqlite3_column_int64(q, 0);
        size = sqlite3_column_int64(q, 1);
    }
    sqlite3_finalize(q);
    sqlite3_close(s);
    if (page < 2)
        return false;
    QFile f(storeFile(dataFolder));
    if (!f.open(QIODevice::ReadWrite) || !f.seek((page - 1) * size))
        return false;
    return f.write(QByteArray(1, '\x0d') + QByteArray(300, '\xff')) == 301;
}

inline qint64 countRows(const QString& dataFolder, const char* sql) {
    if (db::Database::isServerStore(dataFolder)) {
        qint64 n = -1;
        onServer(dataFolder, sql, &n);
        return n;
    }
    sqlite3* s = nullptr;
    sqlite3_open(storeFile(dataFolder).toUtf8().constData(), &s);
    sqlite3_stmt* q = nullptr;
    qint64 n = -1;
    if (sqlite3_prepare_v2(s, sql, -1, &q, nullptr) == SQLITE_OK && sqlite3_step(q) == SQLITE_ROW)
        n = sqlite3_column_int64(q, 0);
    sqlite3_finalize(q);
    sqlite3_close(s);
    return n;
}

// Another program in the middle of a write: holds the store until stopped.
class StoreWriter {
public:
    bool start(const QString& dataFolder) {
        m_process.start(QStringLiteral(CHRONODEX_BINARY_DIR "/tests/maintenance/maintenance_store_writer"),
                        {storeFile(dataFolder)});
        return m_process.waitForReadyRead(10000) && m_process.readAll().startsWith("holding");
    }
    ~StoreWriter() {
        m_process.closeWriteChannel();
        m_process.waitForFinished(10000);
    }

private:
    QProcess m_process;
};

}  // namespace chronodex::testing
