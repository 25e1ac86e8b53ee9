/*
 * Converts between QDateTime and the packed 32-bit DOS date; unpack reverses pack's shifts, so a
 * round trip drops an odd second.
 */
#include "dosdatetime.h"

namespace chronodex::backup {

namespace DosDateTime {

qint32 pack(const QDateTime& when) {
    const QDateTime local = when.toLocalTime();
    QDate date = local.date();
    QTime time = local.time();
    if (date.year() < 1980) {
        date = QDate(1980, 1, 1);
        time = QTime(0, 0);
    } else if (date.year() > 2107) {
        date = QDate(2107, 12, 31);
        // 58 is the last second the format can hold, kept as 29.
        time = QTime(23, 59, 58);
    }
    const quint32 high = quint32(date.year() - 1980) << 9 | quint32(date.month()) << 5 | quint32(date.day());
    const quint32 low = quint32(time.hour()) << 11 | quint32(time.minute()) << 5 | quint32(time.second() / 2);
    // Years from 2044 on set the top bit (64 << 9 is 0x8000), so the result turns negative; packed
    // dates must be compared as unsigned.
    return qint32(high << 16 | low);
}

QDateTime unpack(qint32 packed) {
    const quint32 value = quint32(packed);
    const quint32 high = value >> 16;
    const quint32 low = value & 0xFFFF;
    const QDate date(int(high >> 9) + 1980, int(high >> 5 & 0x0F), int(high & 0x1F));
    const QTime time(int(low >> 11), int(low >> 5 & 0x3F), int(low & 0x1F) * 2);
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, Qt::LocalTime);
}

}  // namespace DosDateTime

}  // namespace chronodex::backup
