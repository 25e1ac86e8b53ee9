/*
 * Date arithmetic behind a calendar that shows a month, a quarter or a year: the months on a page,
 * the date that turning the page leads to, and the title. Each function works from its arguments
 * alone, so the caller keeps the current date and replaces it with the result of a step.
 */
#include "calendarpages.h"

#include <QLocale>

namespace chronodex::tools {

QList<QDate> calendarMonths(CalendarKind kind, const QDate& date) {
    QList<QDate> months;
    switch (kind) {
        case CalendarKind::Month:
            months << QDate(date.year(), date.month(), 1);
            break;
        case CalendarKind::Quarter: {
            // Integer division drops to the quarter's start: May gives (5 - 1) / 3 * 3 + 1 = 4, so
            // April, May and June.
            const int first = (date.month() - 1) / 3 * 3 + 1;
            for (int m = first; m < first + 3; ++m)
                months << QDate(date.year(), m, 1);
            break;
        }
        case CalendarKind::Year:
            for (int m = 1; m <= 12; ++m)
                months << QDate(date.year(), m, 1);
            break;
    }
    return months;
}

// The day is dropped before stepping: 15 May 2026 forward gives 1 June, 1 July (the next quarter's
// start) or 1 May 2027, which keeps the month.
QDate calendarStep(CalendarKind kind, const QDate& date, int direction) {
    const QDate first(date.year(), date.month(), 1);
    switch (kind) {
        case CalendarKind::Month:
            return first.addMonths(direction);
        case CalendarKind::Quarter:
            return calendarMonths(kind, date).first().addMonths(3 * direction);
        case CalendarKind::Year:
            return first.addYears(direction);
    }
    return first;
}

QString calendarTitle(CalendarKind kind, const QDate& date) {
    const QLocale french(QLocale::French, QLocale::Canada);
    switch (kind) {
        case CalendarKind::Month:
            return french.standaloneMonthName(date.month()) + QLatin1Char(' ') + QString::number(date.year());
        case CalendarKind::Quarter: {
            const int quarter = (date.month() - 1) / 3 + 1;
            return QStringLiteral("%1%2 trimestre %3")
                .arg(quarter)
                .arg(quarter == 1 ? QStringLiteral("er") : QStringLiteral("e"))
                .arg(date.year());
        }
        case CalendarKind::Year:
            return QString::number(date.year());
    }
    return {};
}

}  // namespace chronodex::tools
