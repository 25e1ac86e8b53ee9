#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace chronodex::backup {

// One line of an archive's file-ID list: "<lower-case full path>\t<packed DOS date>=<size>".
struct FileIdEntry {
    QString path;
    qint32 date = 0;
    qint64 size = 0;
};

namespace FileIdList {

QString line(const FileIdEntry& entry);
// The text of the list entry: each line ended by CR LF.
QByteArray text(const QList<FileIdEntry>& entries);
// The lines of a list entry's text, without their line ends.
QStringList lines(const QByteArray& text);
// False when the line lacks the tab or the "=".
bool parse(const QString& line, FileIdEntry& entry);

}  // namespace FileIdList

}  // namespace chronodex::backup
