/*
 * Checks how DateFormat turns an installation's date setting into a field order and separator, and
 * how dates and times are written and read with it. The order tests build a DateFormat through
 * fromSetting and compare fixed texts or a round trip through formatDate and parseDate. Long
 * dates, month titles and times go through static functions that take no setting. A refused date
 * comes back as an invalid QDate, a refused time as an empty result.
 */
#include <gtest/gtest.h>

#include <QLocale>

#include "db/dateformat.h"

using chronodex::db::DateFormat;

struct FormatCase {
    const char* setting;
    const char* shortFormat;
    const char* written;  // 5 March 2026
};

class DateFormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(DateFormatTest, WritesAndReadsBackInTheInstallationsOrderAndSeparator) {
    const FormatCase& c = GetParam();
    // The setting gives both the order and the separator: "a/m/j" must yield year, month, day with
    // slashes, so 5 March 2026 is written 26/03/05.
    const DateFormat f = DateFormat::fromSetting(c.setting);
    EXPECT_EQ(f.shortDateFormat(), c.shortFormat);
    const QDate day(2026, 3, 5);
    EXPECT_EQ(f.formatDate(day), c.written);
    EXPECT_EQ(f.parseDate(f.formatDate(day)), day);
    // Steps of 37 days give ten dates from 31 December 1999 to 28 November 2000, so the two-digit
    // years 99 and 00 must each return to their own century.
    for (QDate d(1999, 12, 31); d < QDate(2001, 1, 2); d = d.addDays(37))
        EXPECT_EQ(f.parseDate(f.formatDate(d)), d) << c.setting;
}

// Both French letters (j, a) and English ones (d, y) are understood. "x-y-z" names no order, and
// is expected to give month, day, year with its own separator kept.
INSTANTIATE_TEST_SUITE_P(Orders, DateFormatTest,
                         ::testing::Values(FormatCase{"j-m-a", "dd-mm-yy", "05-03-26"},
                                           FormatCase{"a/m/j", "yy/mm/dd", "26/03/05"},
                                           FormatCase{"m.j.a", "mm.dd.yy", "03.05.26"},
                                           FormatCase{"d/m/y", "dd/mm/yy", "05/03/26"},
                                           FormatCase{"y.m.d", "yy.mm.dd", "26.03.05"},
                                           FormatCase{"x-y-z", "mm-dd-yy", "03-05-26"}));

TEST(DateFormat, DefaultIsDayMonthYearWithDashes) {
    EXPECT_EQ(DateFormat().shortDateFormat(), "dd-mm-yy");
    EXPECT_EQ(DateFormat::timeFormat(), "hh:nn:ss");
}

TEST(DateFormat, WritesDatesOutInFrenchWhateverTheWorkstationsLanguage) {
    // Holds the current default locale. The checks below are EXPECT, not ASSERT, so a failure
    // still reaches the line that puts it back for later tests.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(DateFormat::formatLongDate(QDate(2026, 12, 15)), "mardi 15 décembre 2026");
    EXPECT_EQ(DateFormat::formatLongDate(QDate(2027, 2, 1)), "lundi 1 février 2027");
    EXPECT_EQ(DateFormat::formatMonthTitle(QDate(2026, 8, 31)), "août, 2026");
    QLocale::setDefault(before);
}

// Two-digit years 00 to 49 belong to 2000 and 50 to 99 to 1900; a year typed with four digits is
// taken as it stands, so 2075 is not moved.
TEST(DateFormat, TwoDigitYearsPivotAtFifty) {
    const DateFormat f = DateFormat::fromSetting("j-m-a");
    EXPECT_EQ(f.parseDate(u"01-01-49"), QDate(2049, 1, 1));
    EXPECT_EQ(f.parseDate(u"01-01-50"), QDate(1950, 1, 1));
    EXPECT_EQ(f.parseDate(u"01-01-00"), QDate(2000, 1, 1));
    EXPECT_EQ(f.parseDate(u"01-01-2075"), QDate(2075, 1, 1));
}

TEST(DateFormat, RefusesTextsThatAreNoDate) {
    const DateFormat f = DateFormat::fromSetting("j-m-a");
    // Covers days the month lacks, too few or too many parts, letters, and a separator other than
    // the installation's.
    for (const char* text :
         {"31-04-26", "00-01-26", "29-02-26", "1-2", "aa-01-26", "05/03/26", "", "05-03-26-1"})
        EXPECT_FALSE(f.parseDate(QString::fromLatin1(text)).isValid()) << text;
    EXPECT_EQ(f.parseDate(u"29-02-28"), QDate(2028, 2, 29));
}

TEST(DateFormat, DigitsAloneAreReadInTheInstallationsOrder) {
    struct Case {
        const char* setting;
        const char* typed;
        QDate read;  // invalid: refused
    };
    // Six digits carry a two-digit year and eight a four-digit one; other lengths are refused.
    // "122126" is 21 December under m.j.a, but under j-m-a it would be month 21.
    const Case cases[] = {
        {"j-m-a", "211226", QDate(2026, 12, 21)},
        {"j-m-a", "21122026", QDate(2026, 12, 21)},
        {"a/m/j", "261221", QDate(2026, 12, 21)},
        {"a/m/j", "20261221", QDate(2026, 12, 21)},
        {"m.j.a", "122126", QDate(2026, 12, 21)},
        {"m.j.a", "12212026", QDate(2026, 12, 21)},
        {"j-m-a", " 010150 ", QDate(1950, 1, 1)},
        {"j-m-a", "122126", QDate()},
        {"j-m-a", "2112260", QDate()},
        {"j-m-a", "21126", QDate()},
        {"j-m-a", "2112a6", QDate()},
        {"j-m-a", "311126", QDate()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DateFormat::fromSetting(c.setting).parseDate(QString::fromLatin1(c.typed)), c.read)
            << c.setting << " " << c.typed;
}

TEST(DateFormat, ThePatternIsShownInFrenchLetters) {
    const std::pair<const char*, const char*> cases[] = {
        {"j-m-a", "jj-mm-aa"}, {"a/m/j", "aa/mm/jj"}, {"m.j.a", "mm.jj.aa"}};
    for (const auto& [setting, pattern] : cases)
        EXPECT_EQ(DateFormat::fromSetting(setting).shortDatePattern(), pattern) << setting;
}

TEST(DateFormat, TimesAreHoursMinutesSeconds) {
    EXPECT_EQ(DateFormat::formatTime(0.25), "06:00:00");
    // Times are fractions of a day: 29229 seconds divided by 86400 is 08:07:09.
    EXPECT_EQ(DateFormat::formatTime((8 * 3600 + 7 * 60 + 9) / 86400.0), "08:07:09");
    EXPECT_EQ(DateFormat::formatTimeShort(0.5 + 1.0 / 1440), "12:01");
    // A value a hair below the minute still reads as that minute.
    EXPECT_EQ(DateFormat::formatTimeShort(450.0 / 1440 - 1e-12), "07:30");
    EXPECT_DOUBLE_EQ(*DateFormat::parseTime(u"08:30"), 510.0 / 1440);
    EXPECT_DOUBLE_EQ(*DateFormat::parseTime(u"23:59:59"), 86399.0 / 86400);
    for (const char* bad : {"24:00", "12:60", "12", "1:2:3:4", "ab:cd", "-1:00"})
        EXPECT_FALSE(DateFormat::parseTime(QString::fromLatin1(bad))) << bad;
}
