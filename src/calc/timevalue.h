#pragma once

#include <QtGlobal>

#include <cmath>

namespace chronodex::calc {

// Time values are fractions of a day. The engine reads them as whole milliseconds, so that the
// rules compare, subtract and sum them exactly; whole days are kept and only dropped when hours
// and minutes are read.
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

}  // namespace TimeValue

}  // namespace chronodex::calc
