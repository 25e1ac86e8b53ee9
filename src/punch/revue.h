#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

#include "db/database.h"
#include "db/periodchoice.h"

namespace chronodex::punch {

// Why a day needs a supervisor's look. A new reason takes the next value and a sentence in
// revueReasonText(); the list keeps its reasons in this order.
enum class RevueReason {
    MissingPunch,    // the day misses a punch (Pcn_manque)
    Lateness,        // Retard.DB holds lateness for the day
    LongDay,         // the worked hours pass the longest day allowed
    RejectedPunch,   // an imported punch of the day is marked "E"
    HandCorrection,  // the day differs from what a reconversion of its imported punches would write
    AfterClosing,    // punches of a closed date were imported after it was closed
};

// "Poinçon manquant", for the list and the command line.
QString revueReasonText(RevueReason reason, bool english = false);
// "MissingPunch": stable for JSON readers.
QString revueReasonName(RevueReason reason);

// One day to look at: an employee's work date (the employee is 0 when an imported punch has no
// card: the card number then tells whose it is), with every reason that applies, in order. Punches
// imported after a date was closed are counted, not traced to a card: they make a line of their
// own for the date, employee and card 0, whose name says how many.
struct RevueLine {
    QDate date;
    int employee = 0;
    int card = 0;
    QString name;
    QList<RevueReason> reasons;
};

// The worklist of a branch's period: the days that need a look, one line per day, in date order
// then employee order. It reads the punch days, the tardiness records and the imported punches of
// the period, and writes nothing.
class Revue {
public:
    explicit Revue(db::Database& db);

    // The branch, the dates and the employee range.
    void setPeriod(const db::PeriodChoice& period) { m_period = period; }
    // The longest day allowed, in decimal hours (0 or blank: no day is too long). Unless set, the
    // system record's Hrs_max is read.
    void setLongDayLimit(double hours) { m_longDayLimit = hours; }
    double longDayLimit() const { return m_longDayLimit.value_or(0); }

    // False when the store failed: lastError() tells why.
    bool run();
    const QList<RevueLine>& lines() const { return m_lines; }
    const QString& lastError() const { return m_lastError; }

private:
    db::Database& m_db;
    db::PeriodChoice m_period;
    std::optional<double> m_longDayLimit;
    QList<RevueLine> m_lines;
    QString m_lastError;
};

}  // namespace chronodex::punch
