#pragma once

#include <QChar>
#include <QDate>
#include <QString>
#include <optional>

namespace chronodex::db {

// The installation's date format, from System.db Date_format ("j-m-a", "a/m/j", "m.j.a"): the
// one place where a date or a time becomes text or is read from text (display, entry, filter
// texts, imported files). Times are always "hh:nn:ss".
//
// Two-digit years: 00 to 49 are 2000 to 2049, 50 to 99 are 1950 to 1999. Four-digit years are
// read as they stand.
class DateFormat {
public:
    enum class Order { DayMonthYear, MonthDayYear, YearMonthDay };

    DateFormat() = default;  // "j-m-a"
    // The first character decides the order: "a" or "y" year first, "d" or "j" day first,
    // anything else month first; the second character is the separator.
    static DateFormat fromSetting(const QString& dateFormatText);

    Order order() const { return m_order; }
    QChar separator() const { return m_separator; }
    // The short date format as the program names it: "dd-mm-yy", "yy/mm/dd", "mm.dd.yy".
    QString shortDateFormat() const;
    // The same pattern in French letters, as the windows and messages show it to the clerk:
    // "jj-mm-aa", "aa/mm/jj", "mm.jj.aa".
    QString shortDatePattern() const;
    static QString timeFormat() { return QStringLiteral("hh:nn:ss"); }

    QString formatDate(const QDate& date) const;
    // The installation's separator, or digits alone in the installation's order: "211226" (two
    // digits each) or "21122026" (a four-digit year) under "j-m-a".
    QDate parseDate(QStringView text) const;
    // Date and time together, as the status bar shows the moment of start.
    QString formatDateTime(const QDateTime& moment) const;
    // A date written out in French whatever the workstation's language, as the main window's
    // status bar shows today: "mardi 15 décembre 2026".
    static QString formatLongDate(const QDate& date);
    // A month and its year, as the date picker's title shows them: "décembre, 2026".
    static QString formatMonthTitle(const QDate& date);

    // Times are fractions of a day; "hh:nn:ss" and "hh:nn" (punch fields).
    static QString formatTime(double days);
    static QString formatTimeShort(double days);
    static std::optional<double> parseTime(QStringView text);
    static int twoDigitYear(int yy) { return yy < 50 ? 2000 + yy : 1900 + yy; }

private:
    Order m_order = Order::DayMonthYear;
    QChar m_separator = QLatin1Char('-');
};

}  // namespace chronodex::db
