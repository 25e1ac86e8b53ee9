#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace chronodex::backup {

// Fixed values of the backup archive format (".bck" files and their ".002", ".003" ... volumes).
namespace ArchiveFormat {

// A file's data is cut into blocks of this size; a compressed block inflates to at most this size.
inline constexpr int kBlockSize = 16384;
// The writer closes a volume when fewer than this many bytes are left below MaxSize.
inline constexpr int kVolumeReserve = kBlockSize + 100;
// Each segment of a file's data begins with "EC2" and a zero byte.
inline const QByteArray kSegmentMark = QByteArray("EC2\0", 4);
// Name of the entry that holds the file-ID list; it is never restored as a file.
inline const QByteArray kFileListName = "FILE:LIST";
// A name that begins with this text is a volume record: "NEXT:DISK" and three digits.
inline const QByteArray kVolumeRecordPrefix = "NEXT:DISK";
inline constexpr int kVolumeRecordLength = 12;
inline constexpr int kMaxVolumes = 999;

// Bounds that a reader applies before it allocates anything: no writer produces longer
// names (the system's own path limit) or titles, and the file-ID list of a data folder is small.
inline constexpr int kMaxNameLength = 4096;
inline constexpr int kMaxTitleLength = 1 << 20;
inline constexpr qint64 kMaxFileListLength = 64 << 20;

// Volume k (k >= 2) has the archive's path with its extension replaced by the three digits
// of k: Chronodex.bck, Chronodex.002 ...; volume 1 is the archive itself.
QString volumeFileName(const QString& archiveName, int volume);

// "NEXT:DISK" followed by the number in three digits.
QByteArray volumeRecord(int volume);
// The volume number of a volume record, or 0 when the name is not a well-formed record.
int volumeOfRecord(const QByteArray& name);

}  // namespace ArchiveFormat

}  // namespace chronodex::backup
