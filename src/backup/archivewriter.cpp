#include "archivewriter.h"

#include "archiveformat.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtEndian>

#include "db/leftoverfiles.h"

#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace chronodex::backup {

ArchiveWriter::ArchiveWriter(const QString& archiveName) : m_archiveName(archiveName) {}

bool ArchiveWriter::isTemporaryOf(const QString& archiveName, const QString& path) {
    const QFileInfo archive(archiveName);
    const QFileInfo file(path);
    if (file.absolutePath() != archive.absolutePath())
        return false;
    const QString further = QFileInfo(ArchiveFormat::volumeFileName(archiveName, 2)).fileName().chopped(3);
    const QRegularExpression pattern(
        QStringLiteral("^(%1|%2[0-9]{3})\\.[0-9a-f]{8}\\.part$")
            .arg(QRegularExpression::escape(archive.fileName()), QRegularExpression::escape(further)));
    return pattern.match(file.fileName()).hasMatch();
}

QStringList ArchiveWriter::removeLeftovers(const QString& archiveName) {
    const QString folder = QFileInfo(archiveName).absolutePath();
    return chronodex::db::LeftoverFiles::removeUnused(folder, [&](const QString& name) {
        return isTemporaryOf(archiveName, folder + QLatin1Char('/') + name);
    });
}

ArchiveWriter::~ArchiveWriter() {
    discard();
}

void ArchiveWriter::failWith(const QString& why) {
    if (m_ok)
        m_error = why;
    m_ok = false;
}

bool ArchiveWriter::openVolume(int volume) {
    close();
    if (!m_ok)
        return false;
    m_volume = volume;
    m_position = 0;
    m_volumeName = ArchiveFormat::volumeFileName(m_archiveName, volume);
    for (int attempt = 0;; ++attempt) {
        m_file.setFileName(
            m_volumeName +
            QStringLiteral(".%1.part").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        // Unbuffered: a failed write is seen at once, with the system's reason (a full disk).
        if (m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
            if (chronodex::db::LeftoverFiles::markInUse(m_file.handle()))
                break;
            m_file.close();  // taken for a leftover the moment it was made: another name
            continue;
        }
        if (m_file.error() != QFileDevice::OpenError || attempt == 10 || !m_file.exists()) {
            failWith(m_file.errorString());
            return false;
        }
    }
    m_written.append({m_file.fileName(), m_volumeName});
    return true;
}

bool ArchiveWriter::close() {
    if (m_file.isOpen()) {
        if (::fsync(m_file.handle()) != 0)
            failWith(QString::fromLocal8Bit(std::strerror(errno)));
        m_file.close();
    }
    return m_ok;
}

bool ArchiveWriter::commit() {
    if (!close())
        return false;
    // The first volume last: whoever picks the archive by its name finds the new one complete.
    for (qsizetype i = m_written.size() - 1; i >= 0; --i) {
        const Written& volume = m_written.at(i);
        if (std::rename(QFile::encodeName(volume.temporary).constData(),
                        QFile::encodeName(volume.final).constData()) != 0) {
            m_volumeName = volume.final;
            failWith(QString::fromLocal8Bit(std::strerror(errno)));
            discard();
            return false;
        }
        m_written.removeAt(i);
    }
    return true;
}

void ArchiveWriter::discard() {
    if (m_file.isOpen())
        m_file.close();
    for (const Written& volume : std::as_const(m_written))
        QFile::remove(volume.temporary);
    m_written.clear();
}

void ArchiveWriter::writeInt32(qint32 value) {
    char bytes[4];
    qToLittleEndian(value, bytes);
    writeBytes(QByteArray::fromRawData(bytes, 4));
}

void ArchiveWriter::writeBytes(const QByteArray& bytes) {
    if (!m_ok || !m_file.isOpen()) {
        m_ok = false;
        return;
    }
    errno = 0;
    if (m_file.write(bytes) != bytes.size())
        failWith(errno ? QString::fromLocal8Bit(std::strerror(errno)) : m_file.errorString());
    m_position += bytes.size();
}

void ArchiveWriter::writeText(const QByteArray& text) {
    writeInt32(qint32(text.size()));
    writeBytes(text);
}

}  // namespace chronodex::backup
