#pragma once

#include <QDateTime>
#include <QtGlobal>

namespace chronodex::backup {

// File dates in the packed DOS form used by the archives: the date in the high 16 bits
// ((year - 1980) << 9 | month << 5 | day), the time in the low 16 bits
// (hour << 11 | minute << 5 | second / 2), always in local time.
namespace DosDateTime {

// Dates before 1980 or after 2107 cannot be packed and are clamped to the nearest end.
qint32 pack(const QDateTime& when);
// An invalid packed value (month 0, day 31 of February ...) gives an invalid QDateTime.
QDateTime unpack(qint32 packed);

}  // namespace DosDateTime

}  // namespace chronodex::backup
