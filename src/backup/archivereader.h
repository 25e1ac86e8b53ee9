#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace chronodex::backup {

// Reads the items of one archive volume. Every length is checked against what is left of the
// file before anything is allocated, so a damaged or hostile volume cannot make it allocate
// more than the volume holds.
class ArchiveReader {
public:
    enum class Status { Ok, Truncated };

    bool open(const QString& fileName);
    void close();
    bool isOpen() const { return m_file.isOpen(); }
    QString fileName() const { return m_file.fileName(); }

    Status readInt32(qint32& value);
    Status readBytes(qint64 count, QByteArray& bytes);
    Status skip(qint64 count);
    qint64 remaining() const;

private:
    QFile m_file;
    qint64 m_size = 0;
};

}  // namespace chronodex::backup
