#pragma once

#include <QDate>
#include <QString>
#include <limits>

#include "dberror.h"

namespace chronodex::db {

class Database;
class Table;

// The period the user chose: what the period dialog stores in the system record and what the
// conversion, the authorisation pass, the deletion, the exports and the reports work on. Ranges
// are inclusive; an unset range takes everyone. The old system kept these values in MasterData's
// SelSucc, SelModel, SelDate1, SelDate2, SelEmp1, SelEmp2, SelDep1, SelDep2, SelPreview and
// ReportTitle.
struct PeriodChoice {
    int branch = 0;                                         // Num_succ
    QString model;                                          // Model
    QDate firstDate;                                        // Date1
    QDate lastDate;                                         // Date2
    int firstEmployee = std::numeric_limits<int>::min();    // Num_emp1
    int lastEmployee = std::numeric_limits<int>::max();     // Num_emp2
    int firstDepartment = std::numeric_limits<int>::min();  // Num_dep1
    int lastDepartment = std::numeric_limits<int>::max();   // Num_dep2
    bool preview = false;                                   // Ok: preview before printing
    QString title;  // the report title ("Heures originales" ...); not stored

    // The choice held by the current record of an open System.db cursor.
    static PeriodChoice fromSystemRecord(const Table& system);
    // Opens System.db and reads its record; NoRecord when the table is empty.
    [[nodiscard]] static DbError read(Database& db, PeriodChoice* choice);
    // Stores every stored part of the choice in the system record (edited and posted).
    [[nodiscard]] DbError write(Database& db) const;
    // The same on a cursor the caller holds open on System.db.
    [[nodiscard]] DbError writeTo(Table& system) const;

    bool operator==(const PeriodChoice&) const = default;
};

}  // namespace chronodex::db
