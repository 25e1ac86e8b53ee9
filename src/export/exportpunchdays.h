#pragma once

#include <QDate>
#include <QList>
#include <cstdint>

#include "db/database.h"
#include "db/dberror.h"
#include "db/periodchoice.h"
#include "exportcontrol.h"

namespace chronodex::exporting {

// The values of a punch day that the exports read.
struct ExportPunchDay {
    int Num_succ = 0;
    QDate Date_trav;
    int Succ_rsp = 0;
    int Num_emp = 0;
    int Num_dep = 0;
    double Hrs_trav = 0;
    double Hrs_prime = 0;
};

// The selected punch days from `from` to `to` (see exportPunchDays) in the order of the index
// ixPunchSuccRsp: work date, employee, start of day, then the rest of the key. They are read one
// work date at a time, so that a long period never holds every full record at once, and only
// the dates that hold punch days are visited. Each date read is reported to `control`; when it
// stops the export, the reading ends there without an error (control->stopped() tells).
db::DbError readExportPunchDays(db::Database& db, const db::PeriodChoice& selection, const QDate& from,
                                const QDate& to, bool workedOnly, QList<ExportPunchDay>* days,
                                ExportControl* control = nullptr);

// Puts the days in the order of the index ixPunchNumEmp: branch, employee, then the rest of the
// key (work date, responsible branch, department).
void sortByBranchAndEmployee(QList<ExportPunchDay>* days);

}  // namespace chronodex::exporting
