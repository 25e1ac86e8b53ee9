/*
 * Recognises the store and its companion files by name, copies the store through SQLite's online
 * backup, and puts a restored copy in its place. Each function that needs the database opens its
 * own connections and closes them on return, so calls share nothing but the constants below. A
 * replacement goes through the in-use check first, then removes the companions, then renames.
 */
#include "storesnapshot.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cstdio>

namespace {

const QString kStoreName = QStringLiteral("chronodex.sqlite");
const QStringList kCompanionSuffixes = {QStringLiteral("-wal"), QStringLiteral("-shm"),
                                        QStringLiteral("-journal")};
// A copy may wait ten seconds for a writer to finish; the in-use probe waits only briefly, since a
// lock that lasts is the very answer it looks for.
constexpr int kSnapshotBusyMs = 10000;
constexpr int kInUseBusyMs = 300;

// Closes the handle on each way out. SQLite can hand back a handle even when opening fails, and
// the error text is read from it; a null handle means that there was no memory for one, and
// closing null does nothing.
struct Connection {
    sqlite3* db = nullptr;
    ~Connection() { sqlite3_close_v2(db); }
    QString message() const {
        return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
    }
};

}  // namespace

bool StoreSnapshot::isStoreFile(const QString& path) {
    return QFileInfo(path).fileName().compare(kStoreName, Qt::CaseInsensitive) == 0;
}

bool StoreSnapshot::isStoreCompanion(const QString& path) {
    return !storeOfCompanion(path).isEmpty();
}

// Cuts the suffix off and tests what remains: "/d/chronodex.sqlite-wal" gives
// "/d/chronodex.sqlite", while "/d/other.sqlite-wal" gives an empty text.
QString StoreSnapshot::storeOfCompanion(const QString& companionPath) {
    for (const QString& suffix : kCompanionSuffixes) {
        if (companionPath.endsWith(suffix, Qt::CaseInsensitive)) {
            const QString store = companionPath.chopped(suffix.size());
            if (isStoreFile(store))
                return store;
        }
    }
    return {};
}

// In WAL mode a commit goes to the log first, so the database file's own date can lag behind the
// last change.
QDateTime StoreSnapshot::lastChange(const QString& storePath) {
    const QDateTime own = QFileInfo(storePath).lastModified();
    const QFileInfo wal(storePath + QStringLiteral("-wal"));
    return wal.exists() && wal.lastModified() > own ? wal.lastModified() : own;
}

bool StoreSnapshot::copyConsistent(const QString& storePath, const QString& copyPath, QString* error) {
    Connection source;
    Connection copy;
    // Without SQLITE_OPEN_CREATE, a missing store is an error and not a new, empty database.
    if (sqlite3_open_v2(storePath.toUtf8().constData(), &source.db, SQLITE_OPEN_READWRITE, nullptr) !=
        SQLITE_OK) {
        *error = source.message();
        return false;
    }
    sqlite3_busy_timeout(source.db, kSnapshotBusyMs);
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    if (sqlite3_open_v2(copyPath.toUtf8().constData(), &copy.db, flags, nullptr) != SQLITE_OK) {
        *error = copy.message();
        return false;
    }
    sqlite3_backup* backup = sqlite3_backup_init(copy.db, "main", source.db, "main");
    // SQLite leaves the error of a failed start in the destination connection, hence copy's
    // message and not source's.
    if (!backup) {
        *error = copy.message();
        return false;
    }
    // All pages in one step: the copy is read under one read transaction, one moment of the store.
    int rc = sqlite3_backup_step(backup, -1);
    while (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
        // Another connection holds a lock: wait 50 ms and go on with the same backup, until a step
        // ends it or fails otherwise.
        sqlite3_sleep(50);
        rc = sqlite3_backup_step(backup, -1);
    }
    // Called after a failed step too, because it frees the backup object, which must be gone
    // before the two connections close.
    const int finished = sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE || finished != SQLITE_OK) {
        *error = QString::fromUtf8(sqlite3_errstr(rc != SQLITE_DONE ? rc : finished));
        return false;
    }
    return true;
}

bool StoreSnapshot::isInUse(const QString& storePath) {
    if (!QFileInfo::exists(storePath))
        return false;
    Connection probe;
    // A file that cannot be opened counts as free, so a broken store can still be replaced.
    if (sqlite3_open_v2(storePath.toUtf8().constData(), &probe.db, SQLITE_OPEN_READWRITE, nullptr) !=
        SQLITE_OK)
        return false;
    sqlite3_busy_timeout(probe.db, kInUseBusyMs);
    // In WAL mode every open connection holds a shared lock on the database file; exclusive
    // locking mode needs the file to itself, so it fails while any other connection is open.
    const char* sql =
        "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; SELECT count(*) FROM sqlite_master; ROLLBACK;";
    // The statements stop at the first error, so a busy result comes from a lock held elsewhere.
    // On success the lock taken here goes when probe closes.
    const int rc = sqlite3_exec(probe.db, sql, nullptr, nullptr, nullptr);
    return rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
}

bool StoreSnapshot::replaceWith(const QString& storePath, const QString& restoredPath, QString* error) {
    if (isInUse(storePath)) {
        *error = inUseMessage(storePath);
        return false;
    }
    for (const QString& suffix : kCompanionSuffixes) {
        const QString companion = storePath + suffix;
        if (QFileInfo::exists(companion) && !QFile::remove(companion)) {
            *error = QStringLiteral("Cannot remove %1").arg(companion);
            return false;
        }
    }
    // One rename replaces the old file at once: no moment without a store.
    if (std::rename(QFile::encodeName(restoredPath).constData(), QFile::encodeName(storePath).constData()) !=
        0) {
        *error = QStringLiteral("Cannot rename %1 to %2").arg(restoredPath, storePath);
        return false;
    }
    return true;
}

QString StoreSnapshot::inUseMessage(const QString& storePath) {
    return QStringLiteral(
               "The data store %1 is open in another program; close every Chronodex program "
               "that uses this data folder and restore again")
        .arg(storePath);
}
