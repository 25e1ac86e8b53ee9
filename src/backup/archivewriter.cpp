/*
 * Carries the bytes of an archive through a chain of volume files that stay provisional until the
 * end. openVolume ends the volume before it and starts the next, the write methods append to the
 * current one, and close moves it to the finished list that commit empties from the back. The
 * first failure clears m_ok; after that writes do nothing and neither openVolume nor commit
 * succeeds, so a caller can write on and test ok() later.
 */
#include "archivewriter.h"

#include "archiveformat.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QtEndian>

#include "fileio/leftoverfiles.h"

namespace chronodex::backup {

ArchiveWriter::ArchiveWriter(const QString& archiveName) : m_archiveName(archiveName) {}

bool ArchiveWriter::isTemporaryOf(const QString& archiveName, const QString& path) {
    const QFileInfo archive(archiveName);
    const QFileInfo file(path);
    if (file.absolutePath() != archive.absolutePath())
        return false;
    // Dropping the three digits leaves the stem that the further volumes share: "Chronodex.002"
    // gives "Chronodex.", and the pattern then takes any three digits after it.
    const QString further = QFileInfo(ArchiveFormat::volumeFileName(archiveName, 2)).fileName().chopped(3);
    const QRegularExpression pattern(
        QStringLiteral("^(%1|%2[0-9]{3})\\.[0-9a-f]{8}\\.part$")
            .arg(QRegularExpression::escape(archive.fileName()), QRegularExpression::escape(further)));
    return pattern.match(file.fileName()).hasMatch();
}

QStringList ArchiveWriter::removeLeftovers(const QString& archiveName) {
    const QString folder = QFileInfo(archiveName).absolutePath();
    return fileio::LeftoverFiles::removeUnused(folder, [&](const QString& name) {
        return isTemporaryOf(archiveName, folder + QLatin1Char('/') + name);
    });
}

ArchiveWriter::~ArchiveWriter() {
    discard();
}

void ArchiveWriter::failWith(const QString& why) {
    // Later failures often follow from the first, so only the first message is kept.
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
    m_file = std::make_unique<fileio::OutputFile>(m_volumeName);
    if (!m_file->open()) {
        failWith(m_file->errorString());
        m_file.reset();
        return false;
    }
    return true;
}

bool ArchiveWriter::close() {
    if (m_file) {
        if (m_file->finish())
            m_written.push_back(std::move(m_file));
        else
            failWith(m_file->errorString());
        // After a successful finish the pointer was moved from and is already null; after a failed
        // one this drops the volume.
        m_file.reset();
    }
    return m_ok;
}

bool ArchiveWriter::commit() {
    if (!close())
        return false;
    // The first volume last: whoever picks the archive by its name finds the new one complete.
    while (!m_written.empty()) {
        fileio::OutputFile& volume = *m_written.back();
        if (!volume.putInPlace()) {
            m_volumeName = volume.path();
            failWith(volume.errorString());
            // Volumes already put in place have left the list, so this drops only the one that
            // failed and those still waiting.
            discard();
            return false;
        }
        m_written.pop_back();
    }
    return true;
}

void ArchiveWriter::discard() {
    m_file.reset();  // an output file not put in place removes its temporary file
    m_written.clear();
}

void ArchiveWriter::writeInt32(qint32 value) {
    char bytes[4];
    qToLittleEndian(value, bytes);
    writeBytes(QByteArray::fromRawData(bytes, 4));
}

void ArchiveWriter::writeBytes(const QByteArray& bytes) {
    // A write with no volume open counts as a failure too.
    if (!m_ok || !m_file) {
        m_ok = false;
        return;
    }
    if (m_file->write(bytes) != bytes.size())
        failWith(m_file->errorString());
    m_position += bytes.size();
}

void ArchiveWriter::writeText(const QByteArray& text) {
    writeInt32(qint32(text.size()));
    writeBytes(text);
}

}  // namespace chronodex::backup
