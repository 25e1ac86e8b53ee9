#include "tbrdateform.h"

#include <algorithm>

#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "db/dateformat.h"

#include "ui/uicolors.h"

namespace chronodex::core {

TBrDateForm::TBrDateForm(QWidget* parent)
    // A title and no title-bar buttons: the picker ends with OK, Annuler, Return or Escape.
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_title(new QLabel(this)),
      m_calendar(new QCalendarWidget(this)) {
    setWindowTitle(QStringLiteral("Choisissez une date"));
    ui::paintBackground(this, ui::mainBlue());
    auto* column = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* prev = new QPushButton(QStringLiteral("<<"), this);
    auto* next = new QPushButton(QStringLiteral(">>"), this);
    QFont f = m_title->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 2);
    m_title->setFont(f);
    m_title->setAlignment(Qt::AlignCenter);
    top->addWidget(prev);
    top->addWidget(m_title, 1);
    top->addWidget(next);
    column->addLayout(top);

    m_calendar->setFirstDayOfWeek(Qt::Sunday);
    m_calendar->setGridVisible(true);
    m_calendar->setNavigationBarVisible(false);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setLocale(QLocale(QLocale::French, QLocale::Canada));
    // Grid lines three pixels wide.
    if (auto* view = m_calendar->findChild<QTableView*>())
        view->setStyleSheet(QStringLiteral(
            "QTableView { gridline-color: black; } QTableView::item { border: 1px solid black; }"));
    column->addWidget(m_calendar);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Annuler"), QDialogButtonBox::RejectRole);
    column->addWidget(buttons);
    fitToFont();
    // Fixed at the size of its content, which the font decides.
    column->setSizeConstraint(QLayout::SetFixedSize);

    connect(prev, &QPushButton::clicked, this, &TBrDateForm::previousMonth);
    connect(next, &QPushButton::clicked, this, &TBrDateForm::nextMonth);
    connect(m_calendar, &QCalendarWidget::selectionChanged, this, &TBrDateForm::showTitle);
    connect(m_calendar, &QCalendarWidget::currentPageChanged, this, &TBrDateForm::showTitle);
    // Return (or a double click) on a day chooses it: the calendar keeps Return for itself.
    connect(m_calendar, &QCalendarWidget::activated, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    setDate(QDate::currentDate());
}

void TBrDateForm::fitToFont() {
    // The widest month title of any year, in the title's own font.
    const QFontMetrics titleMetrics(m_title->font());
    int titleWidth = 0;
    for (int month = 1; month <= 12; ++month)
        titleWidth = std::max(titleWidth, titleMetrics.horizontalAdvance(monthTitle(QDate(2888, month, 1))));
    m_title->setMinimumWidth(titleWidth + titleMetrics.averageCharWidth() * 2);

    // A day column holds the longest weekday heading or a two-digit day, with room around it;
    // the grid's cells are about one and a half lines high.
    const QFontMetrics metrics(m_calendar->font());
    const QLocale locale = m_calendar->locale();
    int cell = metrics.horizontalAdvance(QStringLiteral("00"));
    for (int day = 1; day <= 7; ++day)
        cell = std::max(cell, metrics.horizontalAdvance(locale.dayName(day, QLocale::ShortFormat)));
    // With a widest text of 30 pixels and an average character of 7, a cell is 30 + 21 = 51 wide
    // and the grid 357. A line height of 16 gives rows of 16 * 3 / 2 + 6 = 30, times seven for the
    // headings and six weeks: 210.
    cell += metrics.averageCharWidth() * 3;
    m_calendar->setMinimumSize(cell * 7, (metrics.height() * 3 / 2 + 6) * 7);
}

QString TBrDateForm::monthTitle(const QDate& date) {
    return db::DateFormat::formatMonthTitle(date);
}

void TBrDateForm::setDate(const QDate& date) {
    m_calendar->setSelectedDate(date);
    // Selecting the date that is already selected changes nothing in the calendar, so the page is
    // set separately to bring back one that was turned away. For the same reason the title is
    // refreshed directly rather than left to the signals.
    m_calendar->setCurrentPage(date.year(), date.month());
    showTitle();
}

QDate TBrDateForm::date() const {
    return m_calendar->selectedDate();
}

QString TBrDateForm::title() const {
    return m_title->text();
}

void TBrDateForm::previousMonth() {
    setDate(date().addMonths(-1));
}

// addMonths falls back to the last day of a shorter month: from January 31 one step gives February
// 28 (29 in a leap year), and the next gives March 28, not 31.
void TBrDateForm::nextMonth() {
    setDate(date().addMonths(1));
}

void TBrDateForm::showTitle() {
    m_title->setText(monthTitle(date()));
}

}  // namespace chronodex::core
