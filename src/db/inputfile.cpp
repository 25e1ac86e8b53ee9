#include "inputfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

#include "enginemessages.h"
#include "fileio/filekind.h"
#include "fileio/posixcompat.h"

namespace chronodex::db {

DbError openInputFile(const QString& path, QFile* file) {
    const QByteArray name = QFile::encodeName(path);
    // O_NONBLOCK: the open of a FIFO returns at once instead of waiting for a writer.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return {DbError::Code::StoreFailure,
                messages::cannotReadInput(path, QString::fromLocal8Bit(std::strerror(errno)))};
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const QString why = messages::cannotReadInput(path, QString::fromLocal8Bit(std::strerror(errno)));
        ::close(fd);
        return {DbError::Code::StoreFailure, why};
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return {DbError::Code::StoreFailure, messages::notRegularInput(path, fileio::fileKindName(info.st_mode))};
    }
    // A regular file never blocks; the flag goes so that reads behave as usual.
#ifndef _WIN32
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
#endif
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return {DbError::Code::StoreFailure, messages::cannotReadInput(path, file->errorString())};
    }
    return {};
}

bool isMissingOrRegularFile(const QString& path, QString* why) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        if (errno == ENOENT)
            return true;  // a missing file, or a link to one: nothing to read
        *why = messages::cannotReadInput(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    if (S_ISREG(info.st_mode))
        return true;
    *why = messages::notRegularInput(path, fileio::fileKindName(info.st_mode));
    return false;
}

}  // namespace chronodex::db
