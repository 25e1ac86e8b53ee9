#pragma once

#include <QDate>
#include <QList>
#include <QStringList>
#include <QWidget>

#include "tools/calendarpages.h"

class QCalendarWidget;
class QLabel;
class QMdiArea;

namespace chronodex::core {
class TMasterData;
}

namespace chronodex::tools {

// A month, quarter or year of calendars, weeks starting on Sunday, today in bold red and the
// days of the last period selection shaded. Page Up and Page Down turn the pages, Alt+A comes
// back to today; the arrow keys move within a month.
class TFormCalendar : public QWidget {
    Q_OBJECT
public:
    TFormCalendar(CalendarKind kind, const QDate& today, const QDate& periodStart, const QDate& periodEnd,
                  QWidget* parent = nullptr);

    CalendarKind kind() const { return m_kind; }
    QString title() const;
    const QList<QCalendarWidget*>& months() const { return m_months; }
    // The names above the months of a quarter or a year (none for a month: the title says it).
    QStringList monthNames() const;
    void turn(int direction);
    void showPage(const QDate& date);
    // The period of the selection of `md`: the dialog's last choice, else the one stored in System.db.
    static void open(CalendarKind kind, core::TMasterData& md, QMdiArea* frame);

private:
    void mark(QCalendarWidget* month);

    CalendarKind m_kind;
    QDate m_today;
    QDate m_periodStart;
    QDate m_periodEnd;
    QDate m_page;
    QLabel* m_title;
    QList<QCalendarWidget*> m_months;
    QList<QLabel*> m_monthNames;
};

}  // namespace chronodex::tools
