#include "outputfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include "filekind.h"
#include "filereplace.h"
#include "leftoverfiles.h"
#include "posixcompat.h"
#include "systemerror.h"

namespace chronodex::fileio {

namespace {

// Written in blocks: one system call per line of a large export would dominate it.
constexpr qsizetype kBlockBytes = 1 << 16;

QByteArray encoded(const QString& path) {
    return QFile::encodeName(path);
}

// The end of a chain of symbolic links, even when it does not exist yet; the path itself when
// it is no link.
QString endOfLinks(const QString& path) {
    QFileInfo file(path);
    for (int depth = 0; depth < 40 && file.isSymLink(); ++depth)
        file.setFile(file.symLinkTarget());
    return file.filePath();
}

// Why a path that is neither a regular file nor a device or pipe we write into is refused.
QString kindText(mode_t mode) {
    if (S_ISDIR(mode) || S_ISSOCK(mode) || S_ISBLK(mode))
        return QStringLiteral("c'est ") + fileKindName(mode);
    return QStringLiteral("ce n'est pas un fichier ordinaire");
}

#ifdef _WIN32
// Windows raises no signal for a pipe whose reader has gone: the write fails with EPIPE.
class SigpipeHeld {
public:
    void raised() {}
};
#else
// Writing into a pipe whose reader has gone raises SIGPIPE, which would end the program: it is
// held back for this thread while writing, so the write fails with EPIPE instead.
class SigpipeHeld {
public:
    SigpipeHeld() {
        sigemptyset(&m_pipe);
        sigaddset(&m_pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &m_pipe, &m_before);
    }
    ~SigpipeHeld() {
        if (m_raised) {
            const timespec none{0, 0};
            sigtimedwait(&m_pipe, nullptr, &none);
        }
        pthread_sigmask(SIG_SETMASK, &m_before, nullptr);
    }
    void raised() { m_raised = true; }

private:
    sigset_t m_pipe;
    sigset_t m_before;
    bool m_raised = false;
};
#endif

}  // namespace

OutputFile::OutputFile(QString path) : m_path(std::move(path)) {}

OutputFile::~OutputFile() {
    discard();
}

void OutputFile::fail(const QString& operation, int error) {
    if (m_error.isEmpty())
        m_error = operation.arg(m_direct || m_target.isEmpty() ? m_path : m_target) + QStringLiteral(" : ") +
                  systemErrorText(error);
}

bool OutputFile::open(OpenMode mode) {
    if ((mode & ~(QIODevice::Truncate | QIODevice::Unbuffered)) != QIODevice::WriteOnly || isOpen() ||
        m_finished) {
        m_error = QStringLiteral("Le fichier %1 ne peut être ouvert qu'une fois, pour y écrire.").arg(m_path);
        return false;
    }
    m_error.clear();
    struct stat existing {};
    if (::stat(encoded(m_path).constData(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
        if (!openDirect(int(existing.st_mode)))
            return false;
    } else {
        m_target = endOfLinks(m_path);
        const QFileInfo target(m_target);
        const QString folder = target.path();
        for (int attempt = 0; m_fd < 0; ++attempt) {
            m_temporary =
                QDir(folder).filePath(target.fileName() + QStringLiteral(".%1.part")
                                                              .arg(QRandomGenerator::global()->generate(), 8,
                                                                   16, QLatin1Char('0')));
            m_fd = ::open(encoded(m_temporary).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (m_fd < 0 && (errno != EEXIST || attempt == 10)) {
                const int error = errno;
                m_temporary.clear();
                fail(QStringLiteral("Impossible de créer le fichier %1"), error);
                return false;
            }
            // Marked in use while it is written, so that another program writing the same file
            // does not take it for the leftover of a killed one; one removed in the instant
            // before the mark is made again under another name.
            if (m_fd >= 0 && !LeftoverFiles::markInUse(m_fd)) {
                ::close(m_fd);
                m_fd = -1;
            }
        }
        // The new file keeps the rights of the one it replaces.
        if (::stat(encoded(m_target).constData(), &existing) == 0 && S_ISREG(existing.st_mode))
            ::fchmod(m_fd, existing.st_mode & 07777);
    }
    QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    return true;
}

bool OutputFile::openDirect(int kind) {
    const mode_t mode = mode_t(kind);
    m_direct = true;
    if (S_ISCHR(mode)) {
        m_fd = ::open(encoded(m_path).constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    } else if (S_ISFIFO(mode)) {
        // Without a reader a plain open would wait for one forever: opened without waiting, it
        // fails at once (ENXIO), then the writes wait for the reader as usual.
        m_fd = ::open(encoded(m_path).constData(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
#ifndef _WIN32
        if (m_fd >= 0)
            ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) & ~O_NONBLOCK);
#endif
    } else {
        m_error = QStringLiteral("Impossible d'écrire dans %1 : %2 ; il est laissé tel quel.")
                      .arg(m_path, kindText(mode));
        return false;
    }
    if (m_fd < 0) {
        fail(QStringLiteral("Impossible d'ouvrir %1 pour y écrire"), errno);
        return false;
    }
    return true;
}

qint64 OutputFile::readData(char*, qint64) {
    return -1;
}

qint64 OutputFile::writeData(const char* data, qint64 size) {
    if (m_fd < 0 || failed())
        return -1;
    m_buffer.append(data, size);
    if (m_hash)
        m_hash->addData(QByteArrayView(data, size));
    if (m_buffer.size() >= kBlockBytes && !flushBuffer())
        return -1;
    return size;
}

bool OutputFile::flushBuffer() {
    const bool written = writeAll(m_buffer.constData(), m_buffer.size());
    m_buffer.clear();
    return written;
}

bool OutputFile::writeAll(const char* data, qint64 size) {
    SigpipeHeld sigpipe;
    while (size > 0) {
        const ssize_t n = ::write(m_fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : ENOSPC;
            if (error == EPIPE)
                sigpipe.raised();
            fail(QStringLiteral("Impossible d'écrire dans le fichier %1"), error);
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

void OutputFile::closeDescriptor() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool OutputFile::finish() {
    if (m_finished)
        return !failed();
    if (m_fd < 0) {
        if (!failed())
            m_error = QStringLiteral("Le fichier %1 n'a pas été ouvert.").arg(m_path);
        return false;
    }
    m_finished = true;
    QIODevice::close();
    if (!failed())
        flushBuffer();
    // A regular file's bytes must be on the disk before it replaces the old one; a device or a
    // pipe has nothing to sync.
    if (!failed() && !m_direct && ::fsync(m_fd) != 0)
        fail(QStringLiteral("Impossible d'enregistrer le fichier %1 sur le disque"), errno);
    if (::close(m_fd) != 0 && !failed() && errno != EINTR)
        fail(QStringLiteral("Impossible de terminer l'écriture du fichier %1"), errno);
    m_fd = -1;
    if (failed()) {
        discard();
        return false;
    }
    return true;
}

void OutputFile::close() {
    finish();
}

bool OutputFile::putInPlace() {
    if (!m_finished || failed())
        return false;
    if (m_temporary.isEmpty())
        return true;
    if (int error = 0; !replaceFile(m_temporary, m_target, &error)) {
        fail(QStringLiteral("Impossible de mettre le fichier %1 à la place de l'ancien"), error);
        discard();
        return false;
    }
    m_temporary.clear();
    // The rename itself is on the disk once the folder is synced.
    const int folder =
        ::open(encoded(QFileInfo(m_target).path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

QString OutputFile::sha256() const {
    return m_hash ? QString::fromLatin1(m_hash->result().toHex()) : QString();
}

bool OutputFile::commit() {
    return finish() && putInPlace();
}

void OutputFile::discard() {
    if (isOpen())
        QIODevice::close();
    m_buffer.clear();
    closeDescriptor();
    m_finished = true;
    if (!m_temporary.isEmpty())
        ::unlink(encoded(m_temporary).constData());
    m_temporary.clear();
}

bool OutputFile::isTemporaryNameOf(const QString& name, const QString& fileName) {
    static const QRegularExpression suffix(QStringLiteral("^\\.[0-9a-f]{8}\\.part$"));
    return name.startsWith(fileName) && suffix.match(QStringView(name).mid(fileName.size())).hasMatch();
}

bool OutputFile::removeLeftovers(const QString& path, QString* error) {
    const QFileInfo file(endOfLinks(path));
    const QStringList notRemoved = LeftoverFiles::removeUnused(
        file.path(), [&](const QString& name) { return isTemporaryNameOf(name, file.fileName()); });
    if (notRemoved.isEmpty())
        return true;
    *error = notRemoved.join(QLatin1Char('\n'));
    return false;
}

}  // namespace chronodex::fileio
