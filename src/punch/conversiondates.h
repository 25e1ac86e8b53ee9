#pragma once

#include <QDate>
#include <optional>
#include <set>

#include "db/database.h"
#include "db/periodchoice.h"
#include "db/table.h"

namespace chronodex::punch {

// The work dates of a conversion's period on which it has anything to do: a date whose imported
// punches, or those of the day after, it reads ("@" punches of the branch), or that holds punch
// days, tardiness or department-hours records of the branch and employee range, which it
// clears. On any other date a conversion reads nothing and writes nothing, so it leaves the date
// as it is by passing over it: a period of centuries costs what its data costs, not a
// transaction a calendar day.
//
// The imported punches, punch days and department-hours records are looked up at each step, one
// index seek each, so that what another program imports or writes meanwhile is seen as a walk
// of every date would see it. Tardiness records have no index that starts with their date: their
// dates are read once, when the walk starts.
class ConversionDates {
public:
    explicit ConversionDates(db::Database& db);

    // The branch and the employee range of `period`, its dates from the first up to `last`.
    db::DbError open(const db::PeriodChoice& period, const QDate& last);
    // The first date from `from` up to the last that holds anything; none when no date does.
    db::DbError next(const QDate& from, std::optional<QDate>* out);

private:
    db::DbError firstDate(db::Table& table, const QString& dateField, const db::Condition& where,
                          const QDate& from, const QDate& to, std::optional<QDate>* out);

    db::PeriodChoice m_period;
    QDate m_last;
    db::Table m_import;
    db::Table m_punch;
    db::Table m_hrsdept;
    db::Table m_retard;
    std::set<QDate> m_tardinessDates;
};

}  // namespace chronodex::punch
