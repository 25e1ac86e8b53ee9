/*
 * Turns dates and times into text and reads them back, using one day, month and year order and one
 * separator held in each object. fromSetting() fills that pair, and shortDateFormat(),
 * formatDate() and parseDate() each branch on the order, so a change to one order has to be made
 * in all three. Clock times, long dates and month titles are static and ignore the setting. Both
 * time formatters go through secondsOf(), and formatDateTime() joins formatDate() to formatTime().
 */
#include "dateformat.h"

#include <QDateTime>
#include <QLocale>
#include <algorithm>
#include <cmath>

namespace chronodex::db {

DateFormat DateFormat::fromSetting(const QString& text) {
    DateFormat f;
    const QChar first = text.isEmpty() ? QChar() : text.at(0).toLower();
    if (first == 'a' || first == 'y')
        f.m_order = Order::YearMonthDay;
    else if (first == 'd' || first == 'j')
        f.m_order = Order::DayMonthYear;
    else
        f.m_order = Order::MonthDayYear;
    // A text of fewer than two characters keeps the default '-'. An empty one also ends up month
    // first, since its null first character matches none of the letters tested.
    if (text.size() >= 2)
        f.m_separator = text.at(1);
    return f;
}

QString DateFormat::shortDateFormat() const {
    const QString s = m_separator;
    switch (m_order) {
        case Order::YearMonthDay:
            return "yy" + s + "mm" + s + "dd";
        case Order::DayMonthYear:
            return "dd" + s + "mm" + s + "yy";
        case Order::MonthDayYear:
            return "mm" + s + "dd" + s + "yy";
    }
    return {};
}

QString DateFormat::shortDatePattern() const {
    QString pattern = shortDateFormat();
    return pattern.replace(QLatin1String("dd"), QLatin1String("jj"))
        .replace(QLatin1String("yy"), QLatin1String("aa"));
}

QString DateFormat::formatDate(const QDate& date) const {
    if (!date.isValid())
        return {};
    // The century is dropped here: 2026 gives "26" and 2005 gives "05". parseDate() puts it back,
    // which returns the same year only for 1950 to 2049.
    const auto two = [](int n) { return QStringLiteral("%1").arg(n % 100, 2, 10, QLatin1Char('0')); };
    const QString d = two(date.day()), m = two(date.month()), y = two(date.year());
    const QString s = m_separator;
    switch (m_order) {
        case Order::YearMonthDay:
            return y + s + m + s + d;
        case Order::DayMonthYear:
            return d + s + m + s + y;
        case Order::MonthDayYear:
            return m + s + d + s + y;
    }
    return {};
}

QDate DateFormat::parseDate(QStringView text) const {
    const QStringView trimmed = text.trimmed();
    QList<QStringView> parts = trimmed.split(m_separator);
    // Digits alone: two for the day and the month, two or four for the year where the order puts it.
    const bool digitsOnly = !trimmed.isEmpty() &&
                            std::all_of(trimmed.begin(), trimmed.end(), [](QChar c) { return c.isDigit(); });
    if (digitsOnly && (trimmed.size() == 6 || trimmed.size() == 8)) {
        const int yearLength = trimmed.size() - 4;
        // Year first, "20261221" becomes "2026", "12", "21"; in the other orders "21122026"
        // becomes "21", "12", "2026".
        if (m_order == Order::YearMonthDay)
            parts = {trimmed.left(yearLength), trimmed.mid(yearLength, 2), trimmed.right(2)};
        else
            parts = {trimmed.left(2), trimmed.mid(2, 2), trimmed.mid(4)};
    }
    if (parts.size() != 3)
        return {};
    int values[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        values[i] = parts[i].toInt(&ok);
        // A doubled separator leaves an empty part, so "21--26" is refused here.
        if (!ok || parts[i].isEmpty() || parts[i].size() > 4 || values[i] < 0)
            return {};
    }
    int day = 0, month = 0, year = 0, yearPart = 0;
    switch (m_order) {
        case Order::YearMonthDay:
            year = values[0], month = values[1], day = values[2], yearPart = 0;
            break;
        case Order::DayMonthYear:
            day = values[0], month = values[1], year = values[2], yearPart = 2;
            break;
        case Order::MonthDayYear:
            month = values[0], day = values[1], year = values[2], yearPart = 2;
            break;
    }
    // The number of characters typed decides, not the value: "26" becomes 2026, while "0026" stays
    // the year 26.
    if (parts[yearPart].size() <= 2)
        year = twoDigitYear(year);
    return QDate(year, month, day);  // invalid when the day or month does not exist
}

QString DateFormat::formatDateTime(const QDateTime& moment) const {
    const QTime t = moment.time();
    // The divisor is a double because an integer division would give 0 for every time of day.
    // Milliseconds are cut, not rounded up: 23:59:59.999 shows as 23:59:59.
    return formatDate(moment.date()) + ' ' + formatTime((t.msecsSinceStartOfDay()) / 86400000.0);
}

namespace {

const QLocale& french() {
    static const QLocale locale(QLocale::French, QLocale::Canada);
    return locale;
}

}  // namespace

QString DateFormat::formatLongDate(const QDate& date) {
    return french().toString(date, QStringLiteral("dddd d MMMM yyyy"));
}

QString DateFormat::formatMonthTitle(const QDate& date) {
    return french().toString(date, QStringLiteral("MMMM, yyyy"));
}

namespace {

// Whole seconds of a time value, read with millisecond rounding first.
int secondsOf(double days) {
    // 08:30:00 is 30600/86400 of a day, which a double cannot hold exactly. Without the rounding,
    // a product just under 30600000 would be floored to 08:29:59.
    const double ms = std::round(days * 86400000.0);
    int s = int(std::floor(ms / 1000.0 + 1e-9));
    // C++ keeps the sign in a remainder, hence the second one: -0.25 gives -21600, then 64800,
    // shown as 18:00:00. A full day, 1.0, wraps to 00:00:00.
    return ((s % 86400) + 86400) % 86400;
}

}  // namespace

QString DateFormat::formatTime(double days) {
    const int s = secondsOf(days);
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600, 2, 10, QLatin1Char('0'))
        .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

QString DateFormat::formatTimeShort(double days) {
    const int s = secondsOf(days);
    return QStringLiteral("%1:%2")
        .arg(s / 3600, 2, 10, QLatin1Char('0'))
        .arg(s / 60 % 60, 2, 10, QLatin1Char('0'));
}

std::optional<double> DateFormat::parseTime(QStringView text) {
    const auto parts = text.trimmed().split(u':');
    if (parts.size() < 2 || parts.size() > 3)
        return std::nullopt;
    int v[3] = {0, 0, 0};
    for (int i = 0; i < parts.size(); ++i) {
        bool ok = false;
        v[i] = parts[i].toInt(&ok);
        if (!ok || parts[i].isEmpty() || parts[i].size() > 2 || v[i] < 0)
            return std::nullopt;
    }
    if (v[0] > 23 || v[1] > 59 || v[2] > 59)
        return std::nullopt;
    // "8:30" gives (28800 + 1800 + 0) / 86400.0, about 0.354167; seconds left out keep the 0 that
    // v starts with.
    return (v[0] * 3600 + v[1] * 60 + v[2]) / 86400.0;
}

}  // namespace chronodex::db
