/*
 * Turns an archive's title, counts and file-ID lines into the texts of the restore details, and
 * builds the title of a new archive. Both functions keep no state and leave date formatting to the
 * caller's callback.
 */
#include "archivedetails.h"

#include <QDateTime>

#include "backup/dosdatetime.h"

namespace chronodex::backup {

ArchiveDetails archiveDetails(const QString& title, qint32 fileCount, qint64 totalSize,
                              const QStringList& fileIdLines,
                              const std::function<QString(const QDate&)>& shortDate) {
    ArchiveDetails d;
    if (title.isEmpty())
        return d;
    // Sizes are rounded to the nearest KB: 1536 bytes give 1.5 and show as 2 KB.
    d.content = QStringLiteral("%1 files, %2 KB total").arg(fileCount).arg(qRound64(totalSize / 1024.0));
    for (const QString& line : fileIdLines) {
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        // The search starts at the tab, so an equals sign inside the path is not taken for the
        // separator.
        const qsizetype equals = line.indexOf(QLatin1Char('='), tab);
        if (tab < 0 || equals < 0)
            continue;
        const qint32 packed = line.mid(tab + 1, equals - tab - 1).toInt();
        d.memo << QStringLiteral("%1 from %2, %3 bytes")
                      .arg(line.left(tab), shortDate(DosDateTime::unpack(packed).date()),
                           line.mid(equals + 1));
    }
    if (fileIdLines.isEmpty())
        d.memo << QStringLiteral("Pas d''autre information disponible !");
    return d;
}

QString backupTitle(const QDateTime& now, const std::function<QString(const QDate&)>& shortDate) {
    return QStringLiteral("Chronodex ") + shortDate(now.date()) + QLatin1Char(' ') +
           now.time().toString(QStringLiteral("hh:mm:ss"));
}

}  // namespace chronodex::backup
