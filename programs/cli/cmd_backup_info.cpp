/*
 * Shows what a backup archive holds without restoring it: title, file count, total size and the
 * file-ID list, as text or as one JSON object. The archive is read first, for the title and the
 * list, and then checked for completeness. That check sets the exit status, so an incomplete
 * archive is still described but ends with 1. Both output forms decode the list lines with
 * FileIdList::parse and show a line it refuses as it stands.
 */
#include "clicommand.h"
#include "clilanguage.h"
#include "cliparser.h"

#include <QJsonArray>
#include <QJsonObject>

#include "backup/dosdatetime.h"
#include "backup/fileidlist.h"
#include "backup/tbackupfile.h"

#include <QFileInfo>

using namespace chronodex::backup;

void reportBackupErrors(TBackupFile& engine, const char* command);
QString lastBackupError();
QString backupHelp();

int runBackupInfo(const QStringList& args) {
    const char* const command = "backup info";
    CliParser parser(QString::fromLatin1(command), backupHelp());
    parser.addFlag(QStringLiteral("json"));
    parser.setPositionals(1, 1,
                          cliText("info demande le nom de l'archive", "info needs the name of the archive"));
    if (const std::optional<int> status = parser.parse(args))
        return *status;
    const bool json = parser.isSet(QStringLiteral("json"));
    // Relies on the bounds of exactly one positional set above: first() on an empty list is
    // undefined.
    const QString archive = parser.positionals().first();
    if (!QFileInfo(archive).isFile())
        return cliFailure(
            command,
            cliText("l'archive « %1 » n'existe pas", "the archive '%1' does not exist").arg(archive));
    TBackupFile engine;
    reportBackupErrors(engine, command);
    QStringList lines;
    QString title;
    if (!engine.ReadArchiveInfo(archive, &lines, title)) {
        if (json)
            cliPrintJson(QJsonObject{{"ok", false}, {"archive", archive}, {"error", lastBackupError()}});
        return 1;
    }
    // An archive cut short (a backup that failed, a volume lost) cannot be restored whole.
    const bool complete = engine.CheckArchiveComplete(archive);
    if (json) {
        QJsonArray files;
        // A line that does not parse stays in the array as {"line": ...}, so readers of the JSON
        // must expect both shapes of element.
        for (const QString& line : lines) {
            FileIdEntry entry;
            if (!FileIdList::parse(line, entry)) {
                files.append(QJsonObject{{"line", line}});
                continue;
            }
            files.append(QJsonObject{
                {"path", entry.path},
                {"date", DosDateTime::unpack(entry.date).toString(QStringLiteral("yyyy-MM-ddThh:mm:ss"))},
                {"size", qint64(entry.size)}});
        }
        QJsonObject o{{"ok", complete},
                      {"archive", archive},
                      {"title", title},
                      {"files", engine.FileCount()},
                      {"bytes", qint64(engine.TotalSize())},
                      {"fileIds", files}};
        if (!complete)
            o.insert("error", lastBackupError());
        cliPrintJson(o);
        return complete ? 0 : 1;
    }
    // The KB figure is rounded to the nearest whole number, halves upward: 1500 bytes give 1.46
    // and print as 1, 1536 bytes give 1.5 and print as 2.
    cliOut() << cliText("Titre : ", "Title: ") << title << "\n"
             << cliText("Fichiers : ", "Files: ") << engine.FileCount() << "\n"
             << cliText("Taille totale : %1 octets (%2 Ko)\n", "Total size: %1 bytes (%2 KB)\n")
                    .arg(engine.TotalSize())
                    .arg(qRound64(engine.TotalSize() / 1024.0));
    if (lines.isEmpty())
        cliOut() << cliText("Aucune liste des fichiers\n", "No file-ID list\n");
    else
        cliOut() << cliText("Liste des fichiers :\n", "File-ID list:\n");
    for (const QString& line : lines) {
        // Declared inside the loop, so nothing a failed parse may have left in it reaches the next
        // line.
        FileIdEntry entry;
        if (!FileIdList::parse(line, entry)) {
            cliOut() << "  " << line << "\n";
            continue;
        }
        const QDateTime when = DosDateTime::unpack(entry.date);
        cliOut() << "  " << entry.path << "  " << when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) << "  "
                 << cliText("%1 octets\n", "%1 bytes\n").arg(entry.size);
    }
    // By now the whole description has been printed; only the status tells a caller of the text
    // form's exit code that the archive is cut short.
    return complete ? 0 : 1;
}
