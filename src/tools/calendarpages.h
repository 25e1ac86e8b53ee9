#pragma once

#include <QDate>
#include <QList>

namespace chronodex::tools {

enum class CalendarKind { Month, Quarter, Year };

// The first day of each month a calendar window shows around `date`: the month, the calendar
// quarter, or the year.
QList<QDate> calendarMonths(CalendarKind kind, const QDate& date);
// The date a calendar moves to for the previous (-1) or next (+1) page.
QDate calendarStep(CalendarKind kind, const QDate& date, int direction);
// The window's title for the page around `date` ("décembre 2026", "4e trimestre 2026", "2026").
QString calendarTitle(CalendarKind kind, const QDate& date);

}  // namespace chronodex::tools
