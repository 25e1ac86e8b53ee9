/*
 * Holds a store through an advisory flock on a companion file named after it with "-lock"
 * appended. acquire drops any lock this object already has, opens the lock file and tries flock
 * until it succeeds or gives up; the descriptor goes into m_fd only on success. A failed acquire
 * thus leaves the object without a lock, even if it had one before.
 */
#include "storelock.h"

#include "enginemessages.h"
#include "fileio/posixcompat.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <fcntl.h>
#ifndef _WIN32
#include <sys/file.h>
#endif
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace chronodex::db {

namespace {

constexpr int kRetryMs = 20;

QString systemMessage(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

}  // namespace

StoreLock::~StoreLock() {
    release();
}

QString StoreLock::lockFileOf(const QString& storeFile) {
    return storeFile + QStringLiteral("-lock");
}

QString StoreLock::inUseMessage(const QString& storeFile) {
    return messages::storeInUse(storeFile);
}

DbError StoreLock::acquire(const QString& storeFile, Mode mode, int waitMs) {
    release();
    const QByteArray path = QFile::encodeName(lockFileOf(storeFile));
    // Close-on-exec: a program that a Chronodex program starts does not hold its lock.
    int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    // flock needs no write access, so an existing lock file can still be locked where it cannot be
    // written or created.
    if (fd < 0 && (errno == EROFS || errno == EACCES || errno == EPERM))
        fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (mode == Mode::Shared && errno == ENOENT)
            return {};
        return {DbError::Code::StoreFailure,
                messages::cannotOpenLockFile(lockFileOf(storeFile), systemMessage(errno))};
    }
    const int operation = (mode == Mode::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB;
    QElapsedTimer waited;
    waited.start();
    while (::flock(fd, operation) != 0) {
        // Kept at once, because close() below may overwrite errno.
        const int error = errno;
        if (error == EINTR)
            continue;
        if (error != EWOULDBLOCK || mode == Mode::Exclusive || waited.hasExpired(waitMs)) {
            ::close(fd);
            if (error != EWOULDBLOCK)
                return {DbError::Code::StoreFailure,
                        messages::cannotLockStore(storeFile, systemMessage(error))};
            if (mode == Mode::Exclusive)
                return {DbError::Code::StoreInUse, inUseMessage(storeFile)};
            return {DbError::Code::StoreInUse, messages::storeBeingRestored(storeFile)};
        }
        // LOCK_NB makes flock return instead of sleeping, so the wait limit is checked between
        // tries: with waitMs 50, tries come at about 0, 20, 40 and 60 ms, and the last one gives
        // up.
        QThread::msleep(kRetryMs);
    }
    m_fd = fd;
    return {};
}

void StoreLock::release() {
    if (m_fd < 0)
        return;
    ::close(m_fd);  // closing the last descriptor of the lock file's description releases it
    m_fd = -1;
}

}  // namespace chronodex::db
