/*
 * Expands folder masks into the list of files a backup stores. addMask splits a mask into folder,
 * name pattern and subfolder switch, and addFolder walks the folder depth first, in name order
 * within each folder. Successive addMask calls share one set of seen keys, so a file that two
 * masks match keeps its first place.
 */
#include "backupfilelist.h"

#include "archivepath.h"
#include "pathcase.h"

#include <QDir>
#include <QFileInfo>

namespace chronodex::backup {

namespace {

const QString kSubfolderSwitch = QStringLiteral(" /s");

// Windows wild cards: "*.*" means every file, with or without an extension.
QString namePattern(const QString& pattern) {
    return pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern;
}

}  // namespace

// The archive's key is built like the keys in addFolder, absolute, cleaned and in lower case, so
// that the two can be compared as text.
BackupFileList::BackupFileList(const QString& archiveName, bool incrementalOnly)
    : m_archiveKey(QDir::cleanPath(QFileInfo(archiveName).absoluteFilePath()).toLower()),
      m_incrementalOnly(incrementalOnly) {}

bool BackupFileList::hasArchiveAttribute(const QString&) {
    return true;
}

void BackupFileList::addMask(const QString& entry) {
    QString mask = entry.trimmed();
    // The switch must stand apart at the end: "/s" alone also begins folders such as /srv.
    const bool recursive = mask.endsWith(kSubfolderSwitch, Qt::CaseInsensitive);
    if (recursive)
        mask = mask.left(mask.size() - kSubfolderSwitch.size()).trimmed();
    if (mask.isEmpty())
        return;
    const QFileInfo info(mask);
    const QString folder = PathCase::resolve(info.absolutePath());
    addFolder(folder, info.fileName().isEmpty() ? QStringLiteral("*") : info.fileName(), recursive);
}

void BackupFileList::addFolder(const QString& folder, const QString& pattern, bool recursive) {
    const QDir dir(folder);
    const QDir::SortFlags order = QDir::Name | QDir::IgnoreCase;
    if (recursive) {
        // Linked folders are left out, since a link to a parent folder would make the recursion go
        // round.
        const QStringList subfolders = dir.entryList(
            QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System | QDir::NoSymLinks, order);
        for (const QString& sub : subfolders)
            addFolder(dir.filePath(sub), pattern, true);
    }
    const QStringList files =
        dir.entryList({namePattern(pattern)}, QDir::Files | QDir::Hidden | QDir::System, order);
    for (const QString& name : files) {
        const QString path = QDir::cleanPath(dir.absoluteFilePath(name));
        // Stored names are in lower case as well, so paths that differ only in case count as one
        // file.
        const QString key = path.toLower();
        if (m_seen.contains(key) || key == m_archiveKey)
            continue;
        if (m_incrementalOnly && !hasArchiveAttribute(path))
            continue;
        m_seen.insert(key);
        m_entries.append({path, ArchivePath::storedNameFor(path)});
    }
}

}  // namespace chronodex::backup
