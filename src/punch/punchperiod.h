#pragma once

#include <QDate>

#include "db/database.h"

namespace chronodex::punch {

// The part of the period selection that conversion, authorisation and deletion read: the branch,
// the first and last work date, and the employee range (inclusive; conversion only).
struct PunchPeriod {
    int branch = 0;
    QDate date1;
    QDate date2;
    int emp1 = 0;
    int emp2 = 0;

    // The selection stored in the system record (Num_succ, Date1, Date2, Num_emp1, Num_emp2) by
    // the period dialog, as the windows read it.
    static db::DbError fromSystemRecord(db::Database& db, PunchPeriod* period);
};

}  // namespace chronodex::punch
