/*
 * Shows one, three or twelve month calendars as a page around a date. The constructor creates the
 * calendars once, and showPage() points the same widgets at other months, so it has to reset
 * whatever the page before left on them. turn() steps from the date kept in m_page and goes
 * through showPage(), which calls mark() for each month to paint the period and today. Today and
 * the period are fixed when the window is made, and open() chooses them.
 */
#include "tformcalendar.h"

#include <QCalendarWidget>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QTextCharFormat>
#include <QVBoxLayout>

#include "core/masterdata.h"
#include "ui/uicolors.h"

namespace chronodex::tools {

namespace {

QString kindCaption(CalendarKind kind) {
    switch (kind) {
        case CalendarKind::Month:
            return QStringLiteral("Calendrier du mois");
        case CalendarKind::Quarter:
            return QStringLiteral("Calendrier du trimestre");
        case CalendarKind::Year:
            return QStringLiteral("Calendrier de l'année");
    }
    return {};
}

}  // namespace

// `today` is handed in and kept, so the "Aujourd'hui" button returns to that day even if the
// window stays open past midnight.
TFormCalendar::TFormCalendar(CalendarKind kind, const QDate& today, const QDate& periodStart,
                             const QDate& periodEnd, QWidget* parent)
    : QWidget(parent), m_kind(kind), m_today(today), m_periodStart(periodStart), m_periodEnd(periodEnd) {
    setWindowTitle(kindCaption(kind));
    ui::paintBackground(this, ui::lightBlue());
    auto* prior = new QPushButton(QStringLiteral("◀"), this);
    auto* next = new QPushButton(QStringLiteral("▶"), this);
    auto* home = new QPushButton(QStringLiteral("A&ujourd'hui"), this);
    prior->setToolTip(QStringLiteral("Page précédente (Page préc.)"));
    next->setToolTip(QStringLiteral("Page suivante (Page suiv.)"));
    // Buttons that take no focus leave the keyboard with the month, so the arrow keys still work
    // after a click.
    for (QPushButton* b : {prior, next, home})
        b->setFocusPolicy(Qt::NoFocus);
    m_title = new QLabel(this);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 13pt;"));
    connect(prior, &QPushButton::clicked, this, [this] { turn(-1); });
    connect(next, &QPushButton::clicked, this, [this] { turn(1); });
    connect(home, &QPushButton::clicked, this, [this] { showPage(m_today); });
    // Shortcuts come before the calendars' own keys, which would stay within their month.
    for (auto [key, direction] : {std::pair{Qt::Key_PageUp, -1}, std::pair{Qt::Key_PageDown, 1}}) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        // The keys act while the focus is on this window or on a calendar inside it, and not in
        // the other windows of the frame.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, direction] { turn(direction); });
    }
    auto* bar = new QHBoxLayout;
    bar->addWidget(prior);
    bar->addWidget(m_title, 1);
    bar->addWidget(next);
    bar->addWidget(home);

    auto* grid = new QGridLayout;
    // The number of calendars is settled here for the life of the window; showPage() counts on
    // calendarMonths() giving as many months for any date of the same kind.
    const int count = int(calendarMonths(kind, today).size());
    // Twelve months make three rows of four; a quarter or a single month takes one row.
    const int columns = count == 12 ? 4 : count;
    const QLocale french(QLocale::French, QLocale::Canada);
    for (int i = 0; i < count; ++i) {
        auto* month = new QCalendarWidget(this);
        month->setLocale(french);
        month->setFirstDayOfWeek(Qt::Sunday);
        month->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        // With the bar hidden, the pages turn only through this window, which keeps all its months
        // in step.
        month->setNavigationBarVisible(false);
        month->setGridVisible(kind != CalendarKind::Year);
        if (kind == CalendarKind::Month) {
            grid->addWidget(month, 0, 0);
        } else {
            // Without their navigation bars, the months of a quarter or a year need their names.
            auto* cell = new QVBoxLayout;
            auto* name = new QLabel(this);
            name->setObjectName(QStringLiteral("monthName"));
            name->setAlignment(Qt::AlignCenter);
            name->setStyleSheet(QStringLiteral("font-weight: bold;"));
            cell->addWidget(name);
            cell->addWidget(month, 1);
            // For example, the seventh month of a year (i = 6) goes to row 1, column 2.
            grid->addLayout(cell, i / columns, i % columns);
            // Filled in step with m_months, so the same index gives a month and its name. It stays
            // empty for a single month.
            m_monthNames << name;
        }
        m_months << month;
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addLayout(grid, 1);
    // Has to come after the title, the calendars and the names exist, since showPage() fills them
    // all.
    showPage(today);
    resize(kind == CalendarKind::Month     ? 420
           : kind == CalendarKind::Quarter ? 1000
                                           : 1150,
           kind == CalendarKind::Year ? 720 : 320);
}

QString TFormCalendar::title() const {
    return m_title->text();
}

QStringList TFormCalendar::monthNames() const {
    QStringList names;
    for (const QLabel* name : m_monthNames)
        names << name->text();
    return names;
}

// `date` may be any day of the page. It is kept as given, because the next turn steps from it.
void TFormCalendar::showPage(const QDate& date) {
    m_page = date;
    m_title->setText(calendarTitle(m_kind, date));
    const QList<QDate> firsts = calendarMonths(m_kind, date);
    // The keyboard goes to the month that holds `date`: for 20 May in the quarter April to June
    // the index is 1. indexOf() gives -1 when the month is not found, which the test at the end
    // turns into no focus change.
    const int focus =
        m_kind == CalendarKind::Month ? 0 : int(firsts.indexOf(QDate(date.year(), date.month(), 1)));
    const QLocale french(QLocale::French, QLocale::Canada);
    for (int i = 0; i < m_months.size(); ++i) {
        QCalendarWidget* month = m_months[i];
        const QDate first = firsts.value(i);
        const bool holdsToday = first.year() == m_today.year() && first.month() == m_today.month();
        // The page before may have left this calendar in NoSelection, so the mode is put back
        // first.
        month->setSelectionMode(QCalendarWidget::SingleSelection);
        // Each calendar keeps to its month, so the arrow keys never show another one.
        month->setDateRange(first, first.addMonths(1).addDays(-1));
        month->setCurrentPage(first.year(), first.month());
        // The calendar holds a selected date within its range, so the new range has to be set
        // before this; the old one would pull the day back into the month shown before.
        month->setSelectedDate(holdsToday ? m_today : first);
        // Only today's month and the month that has the keyboard show a selected day: a
        // selection in every month highlighted each month's first day as if it meant something.
        // A calendar always holds a selected date and paints it whatever its selection mode, so
        // its view's selection is cleared too.
        if (!holdsToday && i != focus) {
            month->setSelectionMode(QCalendarWidget::NoSelection);
            // QCalendarWidget gives no access to its inner view, so it is looked up by type, and
            // the step is skipped if none is found.
            if (auto* view = month->findChild<QTableView*>())
                view->selectionModel()->clearSelection();
        }
        // mark() asks the calendar which month it shows, so the page must already be set.
        mark(month);
        if (i < m_monthNames.size())
            m_monthNames[i]->setText(french.standaloneMonthName(first.month()));
    }
    if (focus >= 0 && focus < m_months.size())
        m_months[focus]->setFocus();
}

void TFormCalendar::mark(QCalendarWidget* month) {
    // A null date clears the formats of all days. Without it the marks of earlier pages would pile
    // up on the reused calendar.
    month->setDateTextFormat(QDate(), QTextCharFormat());
    const QDate first(month->yearShown(), month->monthShown(), 1);
    // Going to the next month and back one day finds the last day whatever the month's length: 1
    // February 2026 gives 1 March, then 28 February.
    const QDate last = first.addMonths(1).addDays(-1);
    if (m_periodStart.isValid() && m_periodEnd.isValid()) {
        QTextCharFormat shaded;
        shaded.setBackground(ui::lightBlue());
        // Cuts the period to this month. A period from 26 April to 9 May shades 26 to 30 in April
        // and 1 to 9 in May; in June the start falls after the end and the loop does not run.
        for (QDate d = std::max(first, m_periodStart); d <= std::min(last, m_periodEnd); d = d.addDays(1))
            month->setDateTextFormat(d, shaded);
    }
    if (m_today >= first && m_today <= last) {
        // Starts from the format the day already has, so today keeps its shading when it lies in
        // the period. This is why it comes after the loop.
        QTextCharFormat today = month->dateTextFormat(m_today);
        today.setFontWeight(QFont::Bold);
        today.setForeground(ui::alarmRed());
        month->setDateTextFormat(m_today, today);
    }
}

void TFormCalendar::turn(int direction) {
    showPage(calendarStep(m_kind, m_page, direction));
}

void TFormCalendar::open(CalendarKind kind, core::TMasterData& md, QMdiArea* frame) {
    QDate start = md.selection.firstDate;
    QDate end = md.selection.lastDate;
    // If either end is missing, both are read from the system table, so the two never come from
    // different sources. With the tables closed the dates stay as they are, and mark() shades
    // nothing unless both are valid.
    if ((!start.isValid() || !end.isValid()) && md.tablesOpen()) {
        start = md.TblSystem().value(QStringLiteral("Date1")).toDate();
        end = md.TblSystem().value(QStringLiteral("Date2")).toDate();
    }
    // Read once: the page shown and the day marked are the same day, also at midnight.
    const QDate today = QDate::currentDate();
    // The period is copied into the window, so a later change of the selection does not reach a
    // calendar already open.
    auto* window = new TFormCalendar(kind, today, start, end);
    QMdiSubWindow* sub = frame->addSubWindow(window);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(window->windowTitle());
    sub->show();
    // The constructor has shown this page already, but before the window was in the frame and
    // visible; this second call sets the focus on today's month now that it is shown.
    window->showPage(today);
}

}  // namespace chronodex::tools
