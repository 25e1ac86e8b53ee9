/*
 * Derives a volume's file name and record name from its number, and parses a record name back into
 * the number. Records pad to three digits, so 1 to 999 survive the round trip.
 */
#include "archiveformat.h"

#include <QFileInfo>

namespace chronodex::backup {

namespace ArchiveFormat {

QString volumeFileName(const QString& archiveName, int volume) {
    if (volume <= 1)
        return archiveName;
    const QString digits = QString::number(volume).rightJustified(3, QLatin1Char('0'));
    const QFileInfo info(archiveName);
    const QString fileName = info.fileName();
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    // A leading dot is no extension: "Chronodex.bck" gives "Chronodex.002", but ".bck" gives
    // ".bck.002".
    const QString base = dot > 0 ? fileName.left(dot) : fileName;
    const QString dir = archiveName.left(archiveName.size() - fileName.size());
    return dir + base + QLatin1Char('.') + digits;
}

QByteArray volumeRecord(int volume) {
    return kVolumeRecordPrefix + QByteArray::number(volume).rightJustified(3, '0');
}

int volumeOfRecord(const QByteArray& name) {
    // Nine prefix bytes and three digits make the twelve: "NEXT:DISK007" gives 7, while a
    // four-digit number is refused.
    if (name.size() != kVolumeRecordLength || !name.startsWith(kVolumeRecordPrefix))
        return 0;
    int volume = 0;
    for (int i = kVolumeRecordPrefix.size(); i < name.size(); ++i) {
        const char c = name.at(i);
        if (c < '0' || c > '9')
            return 0;
        volume = volume * 10 + (c - '0');
    }
    return volume;
}

}  // namespace ArchiveFormat

}  // namespace chronodex::backup
