#include "leftoverfiles.h"

#include "systemerror.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

namespace chronodex::fileio::LeftoverFiles {

namespace {

const QStringList kCompanionSuffixes = {QStringLiteral("-journal"), QStringLiteral("-wal"),
                                        QStringLiteral("-shm"), QStringLiteral("-lock")};

struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0)
            ::close(fd);
    }
};

bool sameEntry(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The base name of a companion file, or an empty text.
QString baseOfCompanion(const QString& name) {
    for (const QString& suffix : kCompanionSuffixes)
        if (name.endsWith(suffix))
            return name.left(name.size() - suffix.size());
    return {};
}

enum class Outcome { Removed, InUse, NotOurs, Failed };

// Removes one entry of `folderFd` when it is a plain file or folder of this user that nobody
// marks as in use. The entry is opened without following a link, checked to be what was looked
// at, and locked before it goes, so that a program that marks it in use meanwhile keeps it.
Outcome removeEntry(int folderFd, const QString& folderPath, const QString& name, bool folders,
                    bool lockFirst, QString* why) {
    const QByteArray encoded = QFile::encodeName(name);
    struct stat seen {};
    if (::fstatat(folderFd, encoded.constData(), &seen, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? Outcome::Removed : Outcome::NotOurs;
    const bool isFolder = S_ISDIR(seen.st_mode);
    if (!(S_ISREG(seen.st_mode) || (folders && isFolder)))
        return Outcome::NotOurs;
    if (::geteuid() != 0 && seen.st_uid != ::geteuid())
        return Outcome::NotOurs;
    Descriptor entry;
    if (lockFirst) {
        entry.fd = ::openat(folderFd, encoded.constData(),
                            O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (isFolder ? O_DIRECTORY : 0));
        struct stat opened {};
        if (entry.fd < 0 || ::fstat(entry.fd, &opened) != 0 || !sameEntry(seen, opened))
            return Outcome::NotOurs;
        if (::flock(entry.fd, LOCK_EX | LOCK_NB) != 0)
            return Outcome::InUse;
        // Still the entry that was locked under that name.
        struct stat now {};
        if (::fstatat(folderFd, encoded.constData(), &now, AT_SYMLINK_NOFOLLOW) != 0 || !sameEntry(seen, now))
            return Outcome::NotOurs;
    }
    const QString path = folderPath + QLatin1Char('/') + name;
    if (isFolder) {
        // Our temporary folders hold our own files only; the folder was opened without a link.
        if (!QDir(path).removeRecursively()) {
            *why = QStringLiteral(
                       "Le dossier temporaire %1, laissé par une opération interrompue, ne peut "
                       "pas être supprimé entièrement.")
                       .arg(path);
            return Outcome::Failed;
        }
        return Outcome::Removed;
    }
    if (::unlinkat(folderFd, encoded.constData(), 0) != 0) {
        *why = notRemovedMessage(path, systemErrorText(errno));
        return Outcome::Failed;
    }
    return Outcome::Removed;
}

}  // namespace

bool markInUse(int fd) {
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR)
            return false;
    }
    struct stat info {};
    return ::fstat(fd, &info) == 0 && info.st_nlink > 0;
}

InUse::InUse(const QString& path) {
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    m_held = m_fd >= 0 && markInUse(m_fd);
}

InUse::~InUse() {
    if (m_fd >= 0)
        ::close(m_fd);
}

QStringList removeUnused(const QString& folder, const NameTest& isOurs, bool folders) {
    QStringList notRemoved;
    Descriptor folderFd;
    folderFd.fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd.fd < 0)
        return notRemoved;
    const QString folderPath = QDir::cleanPath(folder);
    const QStringList names =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    QStringList companions;
    for (const QString& name : names) {
        const QString base = baseOfCompanion(name);
        if (!base.isEmpty() && isOurs(base)) {
            companions.append(name);
            continue;
        }
        if (!isOurs(name))
            continue;
        QString why;
        if (removeEntry(folderFd.fd, folderPath, name, folders, true, &why) == Outcome::Failed)
            notRemoved.append(why);
    }
    // A companion is only the store's while its own file is there and in use.
    for (const QString& name : std::as_const(companions)) {
        struct stat base {};
        if (::fstatat(folderFd.fd, QFile::encodeName(baseOfCompanion(name)).constData(), &base,
                      AT_SYMLINK_NOFOLLOW) == 0)
            continue;
        QString why;
        if (removeEntry(folderFd.fd, folderPath, name, false, false, &why) == Outcome::Failed)
            notRemoved.append(why);
    }
    return notRemoved;
}

QString notRemovedMessage(const QString& path, const QString& why) {
    return QStringLiteral(
               "Le fichier temporaire %1, laissé par une opération interrompue, ne peut pas être "
               "supprimé : %2")
        .arg(path, why);
}

}  // namespace chronodex::fileio::LeftoverFiles
