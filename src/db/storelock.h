#pragma once

#include <QString>

#include "dberror.h"

namespace chronodex::db {

// The lock that tells whether a store file is in use: every connection holds it shared for as
// long as it is open, reading or not, and a restore holds it exclusively while it replaces the
// store. It is an advisory lock (flock) on a lock file beside the store, taken on a descriptor of
// its own, so connections of one program exclude a restore in that program as well as in any
// other. The lock file is never removed or replaced: a new inode would split the holders.
class StoreLock {
public:
    enum class Mode { Shared, Exclusive };

    StoreLock() = default;
    ~StoreLock();
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

    static QString lockFileOf(const QString& storeFile);

    // Shared: waits up to `waitMs` for an exclusive holder to finish. Exclusive: fails at once
    // with StoreInUse while anybody holds it. A folder that cannot be written and has no lock
    // file yet gives a shared lock without a file (held() false): nobody can replace a store there.
    DbError acquire(const QString& storeFile, Mode mode, int waitMs = 0);
    void release();
    bool held() const { return m_fd >= 0; }

    // The message of an exclusive lock refused because the store is open.
    static QString inUseMessage(const QString& storeFile);

private:
    int m_fd = -1;
};

}  // namespace chronodex::db
