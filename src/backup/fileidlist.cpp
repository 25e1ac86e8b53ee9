/*
 * Turns file-ID entries into the text of an archive's list and splits such text back into lines,
 * which parse takes one at a time.
 */
#include "fileidlist.h"

#include "archivetext.h"

namespace chronodex::backup {

namespace FileIdList {

QString line(const FileIdEntry& entry) {
    return entry.path + QLatin1Char('\t') + QString::number(entry.date) + QLatin1Char('=') +
           QString::number(entry.size);
}

QByteArray text(const QList<FileIdEntry>& entries) {
    QByteArray out;
    for (const FileIdEntry& entry : entries)
        out += ArchiveText::encode(line(entry)) + "\r\n";
    return out;
}

QStringList lines(const QByteArray& text) {
    QStringList out;
    for (const QByteArray& raw : text.split('\n')) {
        const QByteArray trimmed = raw.endsWith('\r') ? raw.chopped(1) : raw;
        // Drops the empty piece that split leaves after the final line end.
        if (!trimmed.isEmpty())
            out.append(ArchiveText::decode(trimmed));
    }
    return out;
}

bool parse(const QString& line, FileIdEntry& entry) {
    // Both marks are sought from the end, as the path may hold them too: in "/a=b\t5=10" the tab
    // is at 4 and the last "=" at 6, giving date 5 and size 10.
    const int tab = line.lastIndexOf(QLatin1Char('\t'));
    const int equals = line.lastIndexOf(QLatin1Char('='));
    if (tab < 0 || equals < tab)
        return false;
    bool dateOk = false;
    bool sizeOk = false;
    entry.path = line.left(tab);
    entry.date = line.mid(tab + 1, equals - tab - 1).toInt(&dateOk);
    entry.size = line.mid(equals + 1).toLongLong(&sizeOk);
    return dateOk && sizeOk;
}

}  // namespace FileIdList

}  // namespace chronodex::backup
