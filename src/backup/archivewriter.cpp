#include "archivewriter.h"

#include "archiveformat.h"

#include <QtEndian>

ArchiveWriter::ArchiveWriter(const QString& archiveName) : m_archiveName(archiveName) {}

bool ArchiveWriter::openVolume(int volume) {
    close();
    m_volume = volume;
    m_position = 0;
    m_file.setFileName(ArchiveFormat::volumeFileName(m_archiveName, volume));
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        m_ok = false;
    return m_ok;
}

bool ArchiveWriter::close() {
    if (m_file.isOpen()) {
        if (!m_file.flush())
            m_ok = false;
        m_file.close();
    }
    return m_ok;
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
    if (m_file.write(bytes) != bytes.size())
        m_ok = false;
    m_position += bytes.size();
}

void ArchiveWriter::writeText(const QByteArray& text) {
    writeInt32(qint32(text.size()));
    writeBytes(text);
}
