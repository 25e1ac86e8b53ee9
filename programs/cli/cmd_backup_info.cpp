/*
 * Prints what an archive says about itself: title, file count, total size and the file-ID list.
 * The engine fills these in through ReadArchiveInfo, and only afterwards is the archive checked
 * for completeness, so the listing appears even when that check turns the exit status into 1.
 */
#include "clicommand.h"

#include "backup/dosdatetime.h"
#include "backup/fileidlist.h"
#include "backup/tbackupfile.h"

#include <QFileInfo>

using namespace chronodex::backup;

void reportBackupErrors(TBackupFile& engine, const char* command);

int runBackupInfo(const QStringList& args) {
    const char* const command = "backup info";
    // The size test comes first because first() must not be called on an empty list.
    if (args.size() != 1 || args.first().startsWith("--"))
        return cliUsageError(command, QStringLiteral("info needs the name of the archive, and only that"));
    const QString archive = args.first();
    if (!QFileInfo(archive).isFile())
        return cliFailure(command, QStringLiteral("the archive '%1' does not exist").arg(archive));
    TBackupFile engine;
    reportBackupErrors(engine, command);
    QStringList lines;
    QString title;
    if (!engine.ReadArchiveInfo(archive, &lines, title))
        return 1;
    // Kilobytes are rounded to the nearest whole number: 1536 bytes show as 2 KB.
    cliOut() << "Title: " << title << "\n"
             << "Files: " << engine.FileCount() << "\n"
             << "Total size: " << engine.TotalSize() << " bytes (" << qRound64(engine.TotalSize() / 1024.0)
             << " KB)\n";
    if (lines.isEmpty())
        cliOut() << "No file-ID list\n";
    else
        cliOut() << "File-ID list:\n";
    for (const QString& line : lines) {
        FileIdEntry entry;
        // A line that does not parse is printed as it stands, so it is not lost from the listing.
        if (!FileIdList::parse(line, entry)) {
            cliOut() << "  " << line << "\n";
            continue;
        }
        const QDateTime when = DosDateTime::unpack(entry.date);
        cliOut() << "  " << entry.path << "  " << when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) << "  "
                 << entry.size << " bytes\n";
    }
    // An archive cut short (a backup that failed, a volume lost) cannot be restored whole.
    return engine.CheckArchiveComplete(archive) ? 0 : 1;
}
