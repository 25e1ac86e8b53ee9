#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "fileio/outputfile.h"

namespace chronodex::backup {

// Writes the bytes of an archive into its chain of volume files and keeps the position in the
// current volume, which decides when a volume is full. Any failed write leaves ok() false.
// Every volume is an OutputFile, written under a temporary name beside its own; commit() gives
// the volumes their names once the whole archive is written, so that a failed or stopped backup
// leaves an earlier archive of the same name as it was. Without commit() the volumes are removed.
// An archive named as a device (/dev/null) is written into it; a folder or a pipe without a
// reader there is refused and left as it is. A temporary volume is marked in use while it is
// written (LeftoverFiles), so that the next backup of the archive removes those a killed backup
// left and never those of a backup still running.
class ArchiveWriter {
public:
    explicit ArchiveWriter(const QString& archiveName);

    // Whether `path` is a temporary volume file of the archive `archiveName` (its own or one of
    // its further volumes, "Chronodex.bck.0a1b2c3d.part", "Chronodex.002.0a1b2c3d.part").
    static bool isTemporaryOf(const QString& archiveName, const QString& path);
    // Removes the temporary volumes that killed backups of that archive left beside it (never
    // those of a backup still running); returns a message for each that stays.
    static QStringList removeLeftovers(const QString& archiveName);
    ~ArchiveWriter();
    ArchiveWriter(const ArchiveWriter&) = delete;
    ArchiveWriter& operator=(const ArchiveWriter&) = delete;

    // Creates the (temporary) file of volume k and makes it current.
    bool openVolume(int volume);
    // Ends the current volume: its bytes are on the disk when this returns true.
    bool close();
    // Renames every written volume to its name; the run's volumes are complete.
    bool commit();
    // Removes the volumes written so far.
    void discard();

    void writeInt32(qint32 value);
    void writeBytes(const QByteArray& bytes);
    // A text: its length, then its bytes.
    void writeText(const QByteArray& text);

    qint64 position() const { return m_position; }
    int volume() const { return m_volume; }
    // The volume's own name, for messages.
    QString currentFileName() const { return m_volumeName; }
    QString errorString() const { return m_error; }
    bool ok() const { return m_ok; }

private:
    void failWith(const QString& why);

    QString m_archiveName;
    QString m_volumeName;
    std::unique_ptr<fileio::OutputFile> m_file;                  // the current volume
    std::vector<std::unique_ptr<fileio::OutputFile>> m_written;  // the volumes finished
    qint64 m_position = 0;
    int m_volume = 0;
    bool m_ok = true;
    QString m_error;
};

}  // namespace chronodex::backup
