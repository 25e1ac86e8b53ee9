#pragma once

#include <QDateTime>
#include <QString>

// The data store of a data folder is one SQLite database, "chronodex.sqlite", in WAL mode, so
// its file alone may lack the newest transactions (they can sit in "-wal") and copying it while
// a program writes can tear it. A backup therefore archives a consistent copy taken through
// SQLite's online backup, and a restore refuses to replace a store that a program holds open.
class StoreSnapshot {
public:
    static bool isStoreFile(const QString& path);
    // "-wal", "-shm" and "-journal" files of the store: never archived on their own.
    static bool isStoreCompanion(const QString& path);
    static QString storeOfCompanion(const QString& companionPath);

    // The store's last change: its own date or that of its write-ahead log, whichever is newer.
    static QDateTime lastChange(const QString& storePath);

    // Copies the store as of one moment into a new database file, while other programs may
    // read and write it.
    static bool copyConsistent(const QString& storePath, const QString& copyPath, QString* error);

    // True when another connection holds the store open; an absent or unreadable file is not in use.
    static bool isInUse(const QString& storePath);

    // Replaces the store with a restored copy. Stale "-wal" and "-shm" files of the old store
    // are removed first, since SQLite would otherwise replay them onto the restored file.
    static bool replaceWith(const QString& storePath, const QString& restoredPath, QString* error);

    static QString inUseMessage(const QString& storePath);
};
