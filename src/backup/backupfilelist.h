#pragma once

#include <QList>
#include <QSet>
#include <QString>

namespace chronodex::backup {

// One file to store: where to read it, and the name it gets in the archive (its full path in
// lower case, in the system's own form: ArchivePath::storedNameFor).
struct BackupListEntry {
    QString path;
    QString storedName;
};

// Builds the list of files of a backup from folder masks such as "/data/qta/*.*" or, with
// subfolders, "/data/qta/*.db /s". The files of subfolders come before those of the folder
// itself; a file is listed once; the archive never lists itself.
class BackupFileList {
public:
    BackupFileList(const QString& archiveName, bool incrementalOnly);

    void addMask(const QString& entry);
    const QList<BackupListEntry>& entries() const { return m_entries; }

    // This system keeps no archive attribute: every file counts as changed since the last
    // backup, so an incremental selection never leaves a changed file out.
    static bool hasArchiveAttribute(const QString& path);

private:
    void addFolder(const QString& folder, const QString& pattern, bool recursive);

    QString m_archiveKey;
    bool m_incrementalOnly;
    QSet<QString> m_seen;
    QList<BackupListEntry> m_entries;
};

}  // namespace chronodex::backup
