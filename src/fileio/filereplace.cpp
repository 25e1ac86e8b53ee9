/*
 * Gives the rest of the program one behaviour for replacing a file, flushing it to disk and
 * locking it, on Windows and on POSIX systems. Windows errors are translated to errno values, so
 * callers handle a single set of codes. replaceFile hands its code back through a pointer, set
 * only on failure; the other functions leave theirs in errno.
 */
#include "filereplace.h"
#include "posixcompat.h"

#include <QFile>

#include <cerrno>
#include <cstdio>

#ifdef _WIN32
#include <QDeadlineTimer>
#include <QDir>
#include <QThread>
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace chronodex::fileio {

#ifdef _WIN32
namespace {
// Long enough for a scanner's look at a file, short enough that a clerk waits for no reason only
// briefly when a program keeps the file open for good.
constexpr int kHeldOpenWaitMs = 5000;
// With a wait of 5000 ms, this allows about 100 tries.
constexpr int kHeldOpenRetryMs = 50;

// Access denied is included although it may also be a lasting refusal, which is then reported only
// after the full wait.
bool heldByAnotherProgram(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION || error == ERROR_ACCESS_DENIED;
}

// Codes not listed become EIO, a general input/output error.
int errnoOf(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND: return ENOENT;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return ENOSPC;
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION: return EBUSY;
        case ERROR_ACCESS_DENIED: return EACCES;
        default: return EIO;
    }
}
}  // namespace

bool replaceFile(const QString& from, const QString& to, int* error) {
    const std::wstring source = QDir::toNativeSeparators(from).toStdWString();
    const std::wstring target = QDir::toNativeSeparators(to).toStdWString();
    // Windows' rename refuses an existing target; MoveFileEx replaces it, and WRITE_THROUGH returns
    // only once the change of names is on the disk.
    QDeadlineTimer deadline(kHeldOpenWaitMs);
    for (;;) {
        if (MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return true;
        const DWORD failure = GetLastError();
        // The deadline is checked after a try, so at least one is made. Errors that waiting can't
        // cure, such as a full disk, return at once.
        if (!heldByAnotherProgram(failure) || deadline.hasExpired()) {
            *error = errnoOf(failure);
            return false;
        }
        QThread::msleep(kHeldOpenRetryMs);
    }
}

bool syncFileToDisk(const QString& path) {
    // FlushFileBuffers needs a handle that may write.
    const HANDLE file = CreateFileW(QDir::toNativeSeparators(path).toStdWString().c_str(), GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        errno = errnoOf(GetLastError());
        return false;
    }
    const bool flushed = FlushFileBuffers(file);
    // Read before CloseHandle, which could change the last error.
    if (!flushed)
        errno = errnoOf(GetLastError());
    CloseHandle(file);
    return flushed;
}
#else
// rename swaps the name in one step, so a reader finds the old file or the new one. Both paths
// must be on the same file system.
bool replaceFile(const QString& from, const QString& to, int* error) {
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    *error = errno;
    return false;
}

bool syncFileToDisk(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && ::fsync(file.handle()) == 0;
}
#endif

}  // namespace chronodex::fileio

#ifdef _WIN32
// Supplies the POSIX call on Windows by locking one byte at offset 0. Each caller uses that same
// byte, so they exclude one another whatever the file's size, and unlocking must name the same
// range. Without LOCK_EX the lock is shared.
int flock(int fd, int operation) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    if (handle == INVALID_HANDLE_VALUE) {
        errno = EBADF;
        return -1;
    }
    OVERLAPPED first{};
    if (operation & LOCK_UN)
        return UnlockFileEx(handle, 0, 1, 0, &first) ? 0 : (errno = EINVAL, -1);
    DWORD flags = (operation & LOCK_EX) ? LOCKFILE_EXCLUSIVE_LOCK : 0;
    // Without this flag the call waits until the lock is free.
    if (operation & LOCK_NB)
        flags |= LOCKFILE_FAIL_IMMEDIATELY;
    if (LockFileEx(handle, flags, 0, 1, 0, &first))
        return 0;
    errno = GetLastError() == ERROR_LOCK_VIOLATION ? EWOULDBLOCK : EIO;
    return -1;
}
#endif
