#pragma once

#include <QTime>
#include <QtGlobal>

#include <cmath>

namespace chronodex::calc {

// Time values are fractions of a day. The engine reads them as whole milliseconds, so that the
// rules compare, subtract and sum them exactly; whole days are kept and only dropped when hours
// and minutes are read.
//
// A time of day goes through four forms in a punch's life: the text a clerk types, the QTime a
// clock or a window holds, whole milliseconds, and the stored fraction of a day. This is the one
// place that converts between the last three; text is the date format's business (db::DateFormat).
// A whole number of milliseconds, seconds or minutes divided into the day gives the same double
// whichever unit it was counted in, so every caller reads the same stored value.
namespace TimeValue {

using Msecs = qint64;

inline constexpr Msecs kMinute = 60 * 1000;
inline constexpr Msecs kHour = 60 * kMinute;
inline constexpr Msecs kDay = 24 * kHour;

// Rounds to the nearest millisecond. NaN, infinities and absurd magnitudes read as 00:00 instead
// of overflowing.
inline Msecs fromDays(double t) {
    if (!(std::fabs(t) < 1.0e6))
        return 0;
    return std::llround(t * double(kDay));
}

inline double toDays(Msecs t) {
    return double(t) / double(kDay);
}

inline constexpr qint64 kMinutesPerDay = kDay / kMinute;

// A clock reading as a fraction of a day.
inline double fromClock(int hours, int minutes, int seconds = 0) {
    return toDays(hours * kHour + minutes * kMinute + seconds * Msecs(1000));
}
inline double fromMinutes(qint64 minutes) {
    return toDays(minutes * kMinute);
}

// An invalid QTime (an empty time field) is 00:00.
inline double fromQTime(const QTime& time) {
    return time.isValid() ? toDays(time.msecsSinceStartOfDay()) : 0.0;
}

// Time of day in [0, one day): a negative value counts back from midnight, so that every
// duration stays right modulo 24 hours.
inline Msecs timeOfDay(Msecs t) {
    const Msecs r = t % kDay;
    return r < 0 ? r + kDay : r;
}

inline int hours(Msecs t) {
    return int(timeOfDay(t) / kHour);
}
inline int minutes(Msecs t) {
    return int(timeOfDay(t) / kMinute % 60);
}
inline int minutesInTime(Msecs t) {
    return int(timeOfDay(t) / kMinute);
}

// Duration from b to a; equal times give one whole day, which reads as 0 minutes.
inline Msecs diffTime(Msecs a, Msecs b) {
    return b < a ? a - b : a - b + kDay;
}

inline int minutesDiffTime(Msecs a, Msecs b) {
    return minutesInTime(diffTime(a, b));
}

inline double decimalTime(Msecs t) {
    return hours(t) + minutes(t) / 60.0;
}

// The hour of t followed by x minutes; the seconds of t stay as they are.
inline Msecs mark(Msecs t, qint64 x) {
    return t - minutes(t) * kMinute + x * kMinute;
}

inline bool isEmpty(Msecs t) {
    return timeOfDay(t) == 0;
}

// The time of day of a time value, whole days dropped, to the nearest millisecond.
inline QTime toQTime(double days) {
    return QTime::fromMSecsSinceStartOfDay(int(timeOfDay(fromDays(days))));
}

// A duration to the nearest whole minute, whole days kept: what the explanations show, where a
// time read to the millisecond and then cut to its minute would lose one to rounding.
inline qint64 roundedMinutes(double days) {
    return std::llround(days * double(kMinutesPerDay));
}

// A count of minutes brought into one day, [0, 1440): a negative count counts back from midnight.
inline qint64 minuteOfDay(qint64 minutes) {
    const qint64 r = minutes % kMinutesPerDay;
    return r < 0 ? r + kMinutesPerDay : r;
}

}  // namespace TimeValue

}  // namespace chronodex::calc
