#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace chronodex::backup {

// One file being restored. The folders on its path are opened one at a time below a base folder
// (the restore folder, or the root), never through a symbolic link, and the target must not be
// one either; the bytes go to a temporary file in the target's folder, and the target is
// replaced in one step only once the entry is complete, so that a damaged archive or a full
// disk leaves the existing file as it was. The temporary file is marked in use while it is
// written (LeftoverFiles), so that the next restore knows the one a killed restore left.
class RestoredFile {
public:
    enum class Status { Ok, Refused, NoFolder, Failed };

    RestoredFile() = default;
    ~RestoredFile();
    RestoredFile(const RestoredFile&) = delete;
    RestoredFile& operator=(const RestoredFile&) = delete;

    // Whether the target exists and when it was last changed, without creating anything.
    // Refused (with the reason in `why`) when a link stands on its path or in its place.
    static Status inspect(const QString& base, const QString& target, bool* exists, QDateTime* modified,
                          QString* why);

    // Creates the missing folders and the temporary file. NoFolder when a folder cannot be made.
    Status create(const QString& base, const QString& target, QString* why);
    bool write(const char* data, qint64 size, QString* why);
    // Makes the bytes durable and gives the file its stored date; the target is still untouched.
    bool finish(const QDateTime& modified, QString* why);
    // Puts the finished file in place of the target.
    bool commit(QString* why);
    // The temporary file was put in place by other means (the data engine, for the store).
    void detach();
    // Removes the temporary file; the target stays as it was.
    void discard();

    // Whether a file name is one of the temporary names of a restore.
    static bool isTemporaryName(const QString& name);
    // Removes the temporary files that killed restores left in the target's folder (never one
    // that a running restore is writing); returns a message for each that stays.
    QStringList removeLeftoversBeside() const;

    QString target() const { return m_target; }
    QString folderPath() const { return m_folderPath; }
    QString temporaryPath() const { return m_folderPath + QLatin1Char('/') + m_temporaryName; }
    int handle() const { return m_fd; }

private:
    int m_folderFd = -1;
    int m_fd = -1;
    QString m_target;
    QString m_folderPath;
    QString m_temporaryName;
    QString m_name;
};

}  // namespace chronodex::backup
