#pragma once

#include <QDate>
#include <QHash>
#include <QList>

#include "db/condition.h"
#include "db/database.h"
#include "db/dberror.h"
#include "db/periodchoice.h"
#include "exportcontrol.h"

namespace chronodex::exporting {

// The card values the band exports use.
struct ExportCard {
    int Num_succ = 0;
    int Num_emp = 0;
    int Num_dep = 0;
    double Wkly_OT1_Hrs = 0;  // blank reads as 0
    double Wkly_OT2_Hrs = 0;
};

// The punch days an export reads: dates from `from` to `to`, the selection's responsible
// branch, employee and department ranges, and not excluded. A blank CExclure is not an
// exclusion: only a day marked excluded stays out. `workedOnly` keeps the days with hours.
db::Condition exportPunchDays(const db::PeriodChoice& selection, const QDate& from, const QDate& to,
                              bool workedOnly);

// The cards of the selection's responsible branch and ranges, by branch then employee number,
// each employee number once with its first card. An employee whose cards carry two branches
// is exported once: each card would otherwise bring all of the employee's hours again.
db::DbError readExportCards(db::Database& db, const db::PeriodChoice& selection, QList<ExportCard>* cards);

// Sum of Hrs_trav per employee over the worked, not excluded punch days from `from` to `to`.
db::DbError sumHoursByEmployee(db::Database& db, const db::PeriodChoice& selection, const QDate& from,
                               const QDate& to, QHash<int, double>* hours, ExportControl* control = nullptr);

}  // namespace chronodex::exporting
