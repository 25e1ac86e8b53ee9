/*
 * Writes one restored file on POSIX systems so that its target changes in a single rename. create
 * walks by descriptor from the base folder to the target's folder, refuses links there and makes a
 * temporary file beside the target; write fills it, finish flushes it and sets its date, and
 * commit renames it over the target. Each step relies on the one before it and on the two
 * descriptors that create leaves in the object. An open file descriptor stands for a temporary
 * file still owned, which is what discard and the destructor go by.
 */
#include "restoredfile.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>

#include "fileio/leftoverfiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace chronodex::backup {

namespace {

// O_NOFOLLOW guards just the last component of a path, so these flags refuse links on the whole
// way only because openFolders opens one part at a time.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

QString systemMessage(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

QByteArray encoded(const QString& name) {
    return QFile::encodeName(name);
}

// The base folder and the parts of `target` below it; a target outside the restore folder (a
// name changed by the host) is walked from the root.
void splitTarget(const QString& base, const QString& target, QString& start, QStringList& parts) {
    const QString clean = QDir::cleanPath(target);
    start = base.isEmpty() ? QStringLiteral("/") : QDir::cleanPath(base);
    // The closing slash keeps a sibling out: with base "/mnt/r", the target "/mnt/r2/x" does not
    // start with "/mnt/r/" and is walked from the root.
    const QString prefix = start.endsWith(QLatin1Char('/')) ? start : start + QLatin1Char('/');
    if (!clean.startsWith(prefix))
        start = QStringLiteral("/");
    // Base "/mnt/r" and target "/mnt/r/a/b.db" give the parts "a" and "b.db"; from the root, the
    // leading slash yields an empty part that the split drops.
    const QString below = start == QLatin1String("/") ? clean : clean.mid(prefix.size());
    parts = below.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

// Owns the descriptor of the deepest folder reached and closes it on every early return; create
// takes it over by setting fd to -1.
struct Walk {
    int fd = -1;
    QString path;
    ~Walk() {
        if (fd >= 0)
            ::close(fd);
    }
};

// Opens the folders of `parts` (all but the last, the file name) one by one below `start`.
RestoredFile::Status openFolders(const QString& start, const QStringList& parts, bool create, Walk& walk,
                                 QString* why) {
    // No O_NOFOLLOW here: the start folder may itself be reached through links, unlike the parts
    // below it.
    walk.fd = ::open(encoded(start).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The root is kept as an empty text so that appending "/a" gives "/a" and not "//a".
    walk.path = start == QLatin1String("/") ? QString() : start;
    if (walk.fd < 0) {
        *why = start + QStringLiteral(" : ") + systemMessage(errno);
        return RestoredFile::Status::NoFolder;
    }
    for (int i = 0; i + 1 < parts.size(); ++i) {
        const QByteArray part = encoded(parts.at(i));
        walk.path += QLatin1Char('/') + parts.at(i);
        int next = ::openat(walk.fd, part.constData(), kFolderFlags);
        // Only a part that is absent is made, and only for create; inspect passes false and leaves
        // the disk unchanged. The umask narrows 0777.
        if (next < 0 && errno == ENOENT && create && ::mkdirat(walk.fd, part.constData(), 0777) == 0)
            next = ::openat(walk.fd, part.constData(), kFolderFlags);
        if (next < 0) {
            // Kept before fstatat, which may overwrite errno; the message must give the reason of
            // the failed open.
            const int error = errno;
            struct stat info {};
            if (::fstatat(walk.fd, part.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISLNK(info.st_mode)) {
                *why = walk.path + QStringLiteral(" est un lien symbolique");
                return RestoredFile::Status::Refused;
            }
            *why = walk.path + QStringLiteral(" : ") + systemMessage(error);
            return RestoredFile::Status::NoFolder;
        }
        ::close(walk.fd);
        // The parent is closed only after its child is open, so the walk holds one descriptor
        // between steps whatever the depth.
        walk.fd = next;
    }
    return RestoredFile::Status::Ok;
}

// The target's own entry: absent, a plain file, or something that must not be written over.
RestoredFile::Status lookAtTarget(int folderFd, const QString& path, const QString& name, struct stat& info,
                                  bool& exists, QString* why) {
    // Looks at the entry itself, not at what a link points to, so a dangling link counts as
    // existing and is refused below. A failed look-up counts as absent.
    exists = ::fstatat(folderFd, encoded(name).constData(), &info, AT_SYMLINK_NOFOLLOW) == 0;
    if (!exists)
        return RestoredFile::Status::Ok;
    if (S_ISLNK(info.st_mode)) {
        *why = path + QStringLiteral(" est un lien symbolique");
        return RestoredFile::Status::Refused;
    }
    if (!S_ISREG(info.st_mode)) {
        *why = path + QStringLiteral(" n'est pas un fichier ordinaire");
        return RestoredFile::Status::Refused;
    }
    return RestoredFile::Status::Ok;
}

// Milliseconds since the epoch, the rest cut off: 5 s and 250999999 ns give 5250.
QDateTime modificationTime(const struct stat& info) {
    return QDateTime::fromMSecsSinceEpoch(qint64(info.st_mtim.tv_sec) * 1000 +
                                          info.st_mtim.tv_nsec / 1000000);
}

}  // namespace

bool RestoredFile::isTemporaryName(const QString& name) {
    // Must match the names that create makes: 48 random bits written as exactly 12 lower-case
    // hexadecimal digits, padded with zeros.
    static const QRegularExpression pattern(QStringLiteral("^\\.chronodex-restore-[0-9a-f]{12}$"));
    return pattern.match(name).hasMatch();
}

// Needs a create that succeeded, since m_folderPath is set at its end.
QStringList RestoredFile::removeLeftoversBeside() const {
    return chronodex::fileio::LeftoverFiles::removeUnused(m_folderPath, &RestoredFile::isTemporaryName);
}

RestoredFile::~RestoredFile() {
    // Comes before the folder is closed, because discard unlinks the temporary file relative to
    // m_folderFd.
    discard();
    if (m_folderFd >= 0)
        ::close(m_folderFd);
}

// Runs the same walk as create without making folders. `modified` is set only when the target
// exists as a plain file; otherwise the caller's value stays.
RestoredFile::Status RestoredFile::inspect(const QString& base, const QString& target, bool* exists,
                                           QDateTime* modified, QString* why) {
    *exists = false;
    QString start;
    QStringList parts;
    splitTarget(base, target, start, parts);
    if (parts.isEmpty()) {
        *why = target + QStringLiteral(" n'est pas un nom de fichier");
        return Status::Refused;
    }
    Walk walk;
    const Status folders = openFolders(start, parts, false, walk, why);
    if (folders == Status::NoFolder)
        return Status::Ok;  // a missing folder holds no target
    if (folders != Status::Ok)
        return folders;
    struct stat info {};
    const Status status = lookAtTarget(walk.fd, target, parts.last(), info, *exists, why);
    if (status == Status::Ok && *exists)
        *modified = modificationTime(info);
    return status;
}

RestoredFile::Status RestoredFile::create(const QString& base, const QString& target, QString* why) {
    // Drops the temporary file of an entry that was begun but not committed, so that m_fd is -1
    // when the naming loop starts.
    discard();
    QString start;
    QStringList parts;
    splitTarget(base, target, start, parts);
    if (parts.isEmpty()) {
        *why = target + QStringLiteral(" n'est pas un nom de fichier");
        return Status::Refused;
    }
    // When the target lies outside the base, the start is the root and the restore folder is not
    // made.
    if (!base.isEmpty() && start != QLatin1String("/")) {
        // The restore folder itself is the user's choice, links and all; one that cannot be made
        // fails the entry with the reason.
        std::error_code error;
        std::filesystem::create_directories(std::filesystem::path(encoded(start).toStdString()), error);
        if (error) {
            *why = start + QStringLiteral(" : ") + QString::fromLocal8Bit(error.message());
            return Status::NoFolder;
        }
    }
    Walk walk;
    if (const Status folders = openFolders(start, parts, true, walk, why); folders != Status::Ok)
        return folders;
    struct stat existing {};
    bool exists = false;
    if (const Status status = lookAtTarget(walk.fd, target, parts.last(), existing, exists, why);
        status != Status::Ok)
        return status;
    // A name already taken leads to another try, up to eleven opens in that case; another error
    // ends it at once. O_EXCL ensures that the file opened is a new one.
    for (int attempt = 0; m_fd < 0; ++attempt) {
        m_temporaryName =
            QStringLiteral(".chronodex-restore-%1")
                .arg(QRandomGenerator::global()->generate64() & 0xffffffffffffULL, 12, 16, QLatin1Char('0'));
        m_fd = ::openat(walk.fd, encoded(m_temporaryName).constData(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (m_fd < 0 && (errno != EEXIST || attempt == 10)) {
            *why =
                target + QStringLiteral(" : impossible de créer un fichier à côté : ") + systemMessage(errno);
            return Status::Failed;
        }
        if (m_fd >= 0 && !chronodex::fileio::LeftoverFiles::markInUse(m_fd)) {
            ::close(m_fd);  // taken for a leftover the moment it was made: another name
            m_fd = -1;
        }
    }
    // The restored file keeps the permissions and owner of the file it replaces.
    if (exists) {
        ::fchmod(m_fd, existing.st_mode & 07777);
        // Only root may give a file to another owner, so other users skip the call.
        if (::geteuid() == 0 && ::fchown(m_fd, existing.st_uid, existing.st_gid) != 0) {
            // Owned by the restoring user then, as any new file.
        }
    }
    // The object takes the folder's descriptor from the walk. Later steps name the file relative
    // to it, so they reach this same folder even if its path is changed meanwhile.
    m_folderFd = walk.fd;
    walk.fd = -1;
    m_folderPath = walk.path.isEmpty() ? QStringLiteral("/") : walk.path;
    m_target = target;
    m_name = parts.last();
    return Status::Ok;
}

bool RestoredFile::write(const char* data, qint64 size, QString* why) {
    while (size > 0) {
        // write may take fewer bytes than asked, so the loop goes on with the rest: 10 bytes of
        // which 4 are written leave 6. A call interrupted by a signal is repeated.
        const ssize_t written = ::write(m_fd, data, size_t(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            *why = m_target + QStringLiteral(" : l'écriture du fichier restauré a échoué : ") +
                   systemMessage(errno);
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

bool RestoredFile::finish(const QDateTime& modified, QString* why) {
    // The flush comes before commit's rename; otherwise a power cut could leave the target's name
    // on a file whose bytes never reached the disk.
    if (::fsync(m_fd) != 0) {
        *why =
            m_target + QStringLiteral(" : l'écriture du fichier restauré a échoué : ") + systemMessage(errno);
        return false;
    }
    if (modified.isValid()) {
        const qint64 ms = modified.toMSecsSinceEpoch();
        // The access time is left alone. 1500 ms become 1 s and 500000000 ns.
        const struct timespec times[2] = {{0, UTIME_OMIT}, {time_t(ms / 1000), long(ms % 1000) * 1000000}};
        ::futimens(m_fd, times);
    }
    return true;
}

bool RestoredFile::commit(QString* why) {
    // renameat replaces the name itself: a link put there meanwhile is replaced, not followed.
    if (::renameat(m_folderFd, encoded(m_temporaryName).constData(), m_folderFd,
                   encoded(m_name).constData()) != 0) {
        *why = m_target + QStringLiteral(" : ") + systemMessage(errno);
        // m_fd is still open here, so discard does remove the temporary file.
        discard();
        return false;
    }
    ::close(m_fd);
    // From here on discard does nothing, so the destructor cannot unlink a file now in place. The
    // folder is flushed afterwards to make the new name durable.
    m_fd = -1;
    m_temporaryName.clear();
    ::fsync(m_folderFd);
    return true;
}

// Lets go of the file without unlinking anything; replaceStore calls it once the data engine has
// put the file in place.
void RestoredFile::detach() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_temporaryName.clear();
    ::fsync(m_folderFd);
}

void RestoredFile::discard() {
    // With no open file there is nothing to remove, so repeated calls are harmless.
    if (m_fd < 0)
        return;
    ::close(m_fd);
    m_fd = -1;
    ::unlinkat(m_folderFd, encoded(m_temporaryName).constData(), 0);
    m_temporaryName.clear();
}

}  // namespace chronodex::backup
