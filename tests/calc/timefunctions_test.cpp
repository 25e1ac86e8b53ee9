/*
 * Pins down the arithmetic on times held as fractions of a day, where 1.0 is 24 hours. The first
 * half covers the static functions of PunchDayEngine that read a time or take the difference of
 * two; the second covers TimeValue, which converts between such fractions, clock values, minutes
 * and QTime. The point to keep in mind throughout is where whole days are dropped, as in reading a
 * clock time, and where they are kept, as in a duration.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "calc/punchdayengine.h"
#include "calctesthelpers.h"

using namespace chronodex::calc;

namespace {

struct ReadCase {
    const char* name;
    double t;
    int hours;
    int minutes;
};

class TimeReading : public testing::TestWithParam<ReadCase> {};

TEST_P(TimeReading, HoursAndMinutesIgnoreSecondsAndWholeDays) {
    const ReadCase& c = GetParam();
    EXPECT_EQ(PunchDayEngine::Hours(c.t), c.hours);
    EXPECT_EQ(PunchDayEngine::Minutes(c.t), c.minutes);
    EXPECT_EQ(PunchDayEngine::MinutesInTime(c.t), 60 * c.hours + c.minutes);
}

// Seconds are cut off, yet tiny errors are not: 1e-10 of a day is under 9 microseconds, and
// without rounding to the millisecond first, 7/24 less that amount would read as 06:59. 23:59:59
// must still read as 23:59, so the rounding may not reach up to the minute. Minus one hour reads
// as 23:00 of the day before.
INSTANTIATE_TEST_SUITE_P(Values, TimeReading,
                         testing::ValuesIn(std::vector<ReadCase>{
                             {"six_oclock", 0.25, 6, 0},
                             {"seconds_dropped", at("08:07:59"), 8, 7},
                             {"midnight_24h_reads_0", 1.0, 0, 0},
                             {"whole_days_dropped", 3.0 + at("16:45"), 16, 45},
                             // A sum of minutes that lands a hair below the hour still reads as that hour.
                             {"millisecond_rounding", 7.0 / 24.0 - 1e-10, 7, 0},
                             {"just_below_midnight", at("23:59:59"), 23, 59},
                             {"negative_counts_back_from_midnight", -at("01:00"), 23, 0},
                         }),
                         caseName<ReadCase>);

struct DiffCase {
    const char* name;
    const char* a;
    const char* b;
    long long minutes;  // the duration from b to a, whole days included
    int readMinutes;    // as MinutesDiffTime reads it
};

class DiffTimes : public testing::TestWithParam<DiffCase> {};

// The two functions agree except on a full day, which DiffTime keeps as 1440 minutes and
// MinutesDiffTime reads as 0.
TEST_P(DiffTimes, DurationFromBToAModuloOneDay) {
    const DiffCase& c = GetParam();
    EXPECT_EQ(totalMinutes(PunchDayEngine::DiffTime(at(c.a), at(c.b))), c.minutes);
    EXPECT_EQ(PunchDayEngine::MinutesDiffTime(at(c.a), at(c.b)), c.readMinutes);
}

// A difference that is zero or negative gains one day. From 22:00 to 06:00 is -960 minutes, plus
// 1440 gives 480; equal times give 0 plus 1440, a whole day and not an empty duration.
INSTANTIATE_TEST_SUITE_P(Values, DiffTimes,
                         testing::ValuesIn(std::vector<DiffCase>{
                             {"forward", "10:15", "10:00", 15, 15},
                             {"over_midnight", "06:00", "22:00", 480, 480},
                             {"equal_is_one_day_read_as_zero", "10:00", "10:00", 1440, 0},
                             {"empty_pair", "00:00", "00:00", 1440, 0},
                             {"one_minute_short_of_a_day", "09:59", "10:00", 1439, 1439},
                         }),
                         caseName<DiffCase>);

TEST(DecimalTime, KeepsMinutesUnroundedAndDropsDays) {
    EXPECT_DOUBLE_EQ(PunchDayEngine::DecimalTime(at("07:50")), 7.0 + 50.0 / 60.0);
    // 7:50 is 7.8333... hours, so a result rounded to two decimals would be caught here.
    EXPECT_NE(PunchDayEngine::DecimalTime(at("07:50")), 7.83);
    EXPECT_DOUBLE_EQ(PunchDayEngine::DecimalTime(4.0 + at("08:00")), 8.0);
    EXPECT_DOUBLE_EQ(PunchDayEngine::DecimalTime(at("07:50:59")), 7.0 + 50.0 / 60.0);
}

}  // namespace

namespace {

struct QTimeCase {
    const char* name;
    double t;
    QTime time;
};

class TimeOfDayAsQTime : public testing::TestWithParam<QTimeCase> {};

TEST_P(TimeOfDayAsQTime, NearestMillisecondWithWholeDaysDropped) {
    EXPECT_EQ(TimeValue::toQTime(GetParam().t), GetParam().time);
}

// 1000.4 milliseconds goes to the nearest whole one, 1000, which is 00:00:01. One minute below
// zero wraps to 23:59, and a value that is not a number gives midnight instead of an invalid
// QTime.
INSTANTIATE_TEST_SUITE_P(Values, TimeOfDayAsQTime,
                         testing::ValuesIn(std::vector<QTimeCase>{
                             {"quarter_past_eight", TimeValue::fromClock(8, 15), QTime(8, 15)},
                             {"next_day_noon", 1.5, QTime(12, 0)},
                             {"minute_before_midnight_from_below", -1.0 / 1440, QTime(23, 59)},
                             {"nearest_millisecond", 1000.4 / 86400000.0, QTime(0, 0, 1)},
                             {"not_a_number_reads_midnight", std::nan(""), QTime(0, 0)},
                         }),
                         [](const auto& info) { return std::string(info.param.name); });

// These comparisons are exact on purpose. Counting whole seconds or minutes first and dividing
// once gives one double for one time, whereas adding separately divided hours and minutes could
// differ in the last bit.
TEST(TimeValueForms, OneStoredValueWhateverTheUnitItWasCountedIn) {
    // A time typed, read from a clock, or from an authorisation code must find the same stored
    // value: the searches compare the doubles.
    EXPECT_EQ(TimeValue::fromClock(8, 7, 30), (8 * 3600 + 7 * 60 + 30) / 86400.0);
    EXPECT_EQ(TimeValue::fromMinutes(487), 487 / 1440.0);
    EXPECT_EQ(TimeValue::fromQTime(QTime(8, 7, 30)), TimeValue::fromClock(8, 7, 30));
    // An invalid QTime gives the same value as midnight, so the two cannot be told apart once
    // stored.
    EXPECT_EQ(TimeValue::fromQTime(QTime()), 0.0);
    // The last millisecond of the day must survive the round trip and not roll over to 00:00.
    EXPECT_EQ(TimeValue::toQTime(TimeValue::fromQTime(QTime(23, 59, 59, 999))), QTime(23, 59, 59, 999));
}

TEST(TimeValueForms, RoundedMinutesAndMinuteOfDay) {
    // Halves go away from zero: 4.5 minutes gives 5, and -4.5 on the next line gives -5.
    EXPECT_EQ(TimeValue::roundedMinutes(TimeValue::fromClock(0, 4, 30)), 5);  // half a minute rounds up
    EXPECT_EQ(TimeValue::roundedMinutes(-TimeValue::fromClock(0, 4, 30)), -5);
    EXPECT_EQ(TimeValue::roundedMinutes(1.0 + TimeValue::fromMinutes(10)), 1450);  // whole days kept
    EXPECT_EQ(TimeValue::minuteOfDay(1450), 10);
    // The % operator in C++ keeps the sign, so -10 % 1440 is -10 and a day has to be added to
    // reach 1430, which is 23:50.
    EXPECT_EQ(TimeValue::minuteOfDay(-10), 1430);
    EXPECT_EQ(TimeValue::minuteOfDay(0), 0);
}

}  // namespace
