#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// Writes the bytes of an archive into its chain of volume files and keeps the position in the
// current volume, which decides when a volume is full. Any failed write leaves ok() false.
class ArchiveWriter {
public:
    explicit ArchiveWriter(const QString& archiveName);

    // Creates (or replaces) the file of volume k and makes it current.
    bool openVolume(int volume);
    bool close();

    void writeInt32(qint32 value);
    void writeBytes(const QByteArray& bytes);
    // A text: its length, then its bytes.
    void writeText(const QByteArray& text);

    qint64 position() const { return m_position; }
    int volume() const { return m_volume; }
    QString currentFileName() const { return m_file.fileName(); }
    bool ok() const { return m_ok; }

private:
    QString m_archiveName;
    QFile m_file;
    qint64 m_position = 0;
    int m_volume = 0;
    bool m_ok = true;
};
