// The Windows form of RestoredFile (restoredfile.cpp is the POSIX one). Windows has no folder
// descriptors; the suite's data folders hold no symbolic links there, so the folders are made
// and the target looked at by path, and the finished file replaces the target with MoveFileEx
// (fileio::replaceFile), which waits a moment for a file that another program holds open.
#include "restoredfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "fileio/filereplace.h"
#include "fileio/leftoverfiles.h"

namespace chronodex::backup {

namespace {

QString systemMessage(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

RestoredFile::Status lookAtTarget(const QString& target, bool& exists, QDateTime* modified, QString* why) {
    const QFileInfo info(target);
    // exists() follows a link and is false for one whose target is gone; isSymLink() still reports
    // such a link, so that it is refused and not taken for a free name.
    exists = info.exists() || info.isSymLink();
    if (!exists)
        return RestoredFile::Status::Ok;
    if (info.isSymLink() || info.isJunction()) {
        *why = target + QStringLiteral(" is a symbolic link");
        return RestoredFile::Status::Refused;
    }
    if (!info.isFile()) {
        *why = target + QStringLiteral(" is not a plain file");
        return RestoredFile::Status::Refused;
    }
    // create passes null, since it needs no date; inspect passes the caller's pointer, which stays
    // untouched for an absent target.
    if (modified)
        *modified = info.lastModified();
    return RestoredFile::Status::Ok;
}

}  // namespace

bool RestoredFile::isTemporaryName(const QString& name) {
    // Must match the names made in create: 12 lower-case hexadecimal digits, zero-padded.
    static const QRegularExpression pattern(QStringLiteral("^\\.chronodex-restore-[0-9a-f]{12}$"));
    return pattern.match(name).hasMatch();
}

QStringList RestoredFile::removeLeftoversBeside() const {
    return chronodex::fileio::LeftoverFiles::removeUnused(m_folderPath, &RestoredFile::isTemporaryName);
}

RestoredFile::~RestoredFile() {
    discard();
}

// The base folder has no part here: the target is looked at by its full path, and a missing folder
// simply makes it absent.
RestoredFile::Status RestoredFile::inspect(const QString&, const QString& target, bool* exists, QDateTime* modified,
                                           QString* why) {
    *exists = false;
    if (QFileInfo(target).fileName().isEmpty()) {
        *why = target + QStringLiteral(" is not a file name");
        return Status::Refused;
    }
    return lookAtTarget(QDir::cleanPath(target), *exists, modified, why);
}

RestoredFile::Status RestoredFile::create(const QString&, const QString& target, QString* why) {
    // Gives up an earlier temporary file, so that m_fd is -1 when the loop below starts.
    discard();
    const QString clean = QDir::cleanPath(target);
    const QFileInfo info(clean);
    if (info.fileName().isEmpty()) {
        *why = target + QStringLiteral(" is not a file name");
        return Status::Refused;
    }
    const QString folder = info.absolutePath();
    // mkpath also succeeds when the folder is already there.
    if (!QDir().mkpath(folder)) {
        *why = folder + QStringLiteral(": the folder cannot be made");
        return Status::NoFolder;
    }
    bool exists = false;
    if (const Status status = lookAtTarget(clean, exists, nullptr, why); status != Status::Ok)
        return status;
    // Tries another random name while the one drawn exists, eleven opens at most; any other error
    // ends the loop with Failed.
    for (int attempt = 0; m_fd < 0; ++attempt) {
        m_temporaryName =
            QStringLiteral(".chronodex-restore-%1")
                .arg(QRandomGenerator::global()->generate64() & 0xffffffffffffULL, 12, 16, QLatin1Char('0'));
        const std::wstring path = QDir::toNativeSeparators(folder + QLatin1Char('/') + m_temporaryName).toStdWString();
        // _O_BINARY keeps the C library from turning LF into CR LF, which would damage the
        // restored bytes. _O_EXCL refuses a name that exists.
        m_fd = _wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
        if (m_fd < 0 && (errno != EEXIST || attempt == 10)) {
            *why = target + QStringLiteral(": cannot create a file beside it: ") + systemMessage(errno);
            return Status::Failed;
        }
    }
    m_folderPath = folder;
    m_target = clean;
    m_name = info.fileName();
    return Status::Ok;
}

bool RestoredFile::write(const char* data, qint64 size, QString* why) {
    while (size > 0) {
        // _write returns an int, so a block is handed over in pieces of at most 1 GiB: 2.5 GiB
        // take two full pieces and one of half a GiB.
        const unsigned chunk = unsigned(qMin<qint64>(size, 1 << 30));
        const int written = _write(m_fd, data, chunk);
        if (written < 0) {
            *why = m_target + QStringLiteral(": writing the restored file failed: ") + systemMessage(errno);
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

bool RestoredFile::finish(const QDateTime& modified, QString* why) {
    // The bytes are flushed to disk while the descriptor is open, before commit can give them the
    // target's name.
    if (_commit(m_fd) != 0) {
        *why = m_target + QStringLiteral(": writing the restored file failed: ") + systemMessage(errno);
        return false;
    }
    if (modified.isValid()) {
        QFile file;
        // The QFile only borrows the descriptor to set the date; DontCloseHandle leaves the
        // closing to _close below.
        if (file.open(m_fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
            file.setFileTime(modified, QFileDevice::FileModificationTime);
    }
    // Windows replaces no file that is open, the finished one included, whoever puts it in
    // place (commit, or the data engine for the store): it is closed now, complete.
    _close(m_fd);
    m_fd = -1;
    return true;
}

// Relies on finish having closed the file. The temporary name, kept until now, is what leads to
// it.
bool RestoredFile::commit(QString* why) {
    int error = 0;
    if (!chronodex::fileio::replaceFile(temporaryPath(), m_target, &error)) {
        *why = m_target + QStringLiteral(": ") + systemMessage(error);
        // m_fd is already -1 after finish, so the file is removed by its path.
        QFile::remove(temporaryPath());
        m_temporaryName.clear();
        return false;
    }
    m_temporaryName.clear();
    return true;
}

// Clearing the name keeps discard and the destructor from removing a file that was moved
// elsewhere.
void RestoredFile::detach() {
    if (m_fd >= 0)
        _close(m_fd);
    m_fd = -1;
    m_temporaryName.clear();
}

void RestoredFile::discard() {
    if (m_fd >= 0)
        _close(m_fd);
    m_fd = -1;
    // The name, not the descriptor, tells whether a file is still owned: after finish the
    // descriptor is closed but the file waits for commit.
    if (!m_temporaryName.isEmpty())
        QFile::remove(temporaryPath());
    m_temporaryName.clear();
}

}  // namespace chronodex::backup
