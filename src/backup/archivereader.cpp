/*
 * Reads forward through one volume, comparing each length with the bytes between the file position
 * and the size taken at open(). A negative count, a shortfall and a failed read all come back as
 * Truncated.
 */
#include "archivereader.h"

#include <QtEndian>

namespace chronodex::backup {

bool ArchiveReader::open(const QString& fileName) {
    close();
    m_file.setFileName(fileName);
    if (!m_file.open(QIODevice::ReadOnly))
        return false;
    m_size = m_file.size();
    return true;
}

void ArchiveReader::close() {
    if (m_file.isOpen())
        m_file.close();
}

qint64 ArchiveReader::remaining() const {
    return m_file.isOpen() ? m_size - m_file.pos() : 0;
}

ArchiveReader::Status ArchiveReader::readInt32(qint32& value) {
    char bytes[4];
    if (remaining() < 4 || m_file.read(bytes, 4) != 4)
        return Status::Truncated;
    value = qFromLittleEndian<qint32>(bytes);
    return Status::Ok;
}

ArchiveReader::Status ArchiveReader::readBytes(qint64 count, QByteArray& bytes) {
    // When this test fails, the caller's array is untouched; after a short read it has already
    // been resized.
    if (count < 0 || count > remaining())
        return Status::Truncated;
    bytes.resize(count);
    if (m_file.read(bytes.data(), count) != count)
        return Status::Truncated;
    return Status::Ok;
}

ArchiveReader::Status ArchiveReader::skip(qint64 count) {
    if (count < 0 || count > remaining())
        return Status::Truncated;
    // QFile can seek past the end of a file, so the test above is what catches an overlong skip.
    if (!m_file.seek(m_file.pos() + count))
        return Status::Truncated;
    return Status::Ok;
}

}  // namespace chronodex::backup
