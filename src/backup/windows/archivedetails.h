#pragma once

#include <QDate>
#include <QStringList>
#include <functional>

namespace chronodex::backup {

// What the restore tab shows of an archive: its content line and one memo line per stored file.
struct ArchiveDetails {
    QString content;   // "12 files, 340 KB total"; empty without a title
    QStringList memo;  // "path from date, size bytes", or the notice that there is no list
};

// `fileIdLines` are the archive's file-ID lines (path, tab, packed DOS date, "=", size);
// `shortDate` writes a date as the program's short date format.
ArchiveDetails archiveDetails(const QString& title, qint32 fileCount, qint64 totalSize,
                              const QStringList& fileIdLines,
                              const std::function<QString(const QDate&)>& shortDate);

// The title of a new archive: "Chronodex " + the short date + " " + the long time.
QString backupTitle(const QDateTime& now, const std::function<QString(const QDate&)>& shortDate);

}  // namespace chronodex::backup
