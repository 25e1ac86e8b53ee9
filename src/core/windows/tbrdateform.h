#pragma once

#include <QDate>
#include <QDialog>

class QCalendarWidget;
class QLabel;

namespace chronodex::core {

// The calendar date picker: created once at start and reused; set the starting date, show it
// modally, read the picked date when the result is OK.
class TBrDateForm : public QDialog {
    Q_OBJECT
public:
    explicit TBrDateForm(QWidget* parent = nullptr);

    void setDate(const QDate& date);
    QDate date() const;
    QString title() const;
    void previousMonth();
    void nextMonth();
    QCalendarWidget* calendar() const { return m_calendar; }

    // The title's format: the month name and the year.
    static QString monthTitle(const QDate& date);

private:
    void showTitle();
    void fitToFont();

    QLabel* m_title;
    QCalendarWidget* m_calendar;
};

}  // namespace chronodex::core
