/*
 * Fills a PunchPeriod from the record System.db stands on after opening. A failed open or an empty
 * table returns its error before any field of the caller's period is written, so the previous
 * values remain.
 */
#include "punchperiod.h"

#include "db/table.h"

namespace chronodex::punch {

db::DbError PunchPeriod::fromSystemRecord(db::Database& db, PunchPeriod* period) {
    db::Table system(db, QStringLiteral("System.db"));
    if (db::DbError e = system.open())
        return e;
    if (!system.hasRecord())
        return {db::DbError::Code::NoRecord, QStringLiteral("The system record System.db is empty")};
    period->branch = int(system.value(QStringLiteral("Num_succ")).toInt());
    period->date1 = system.value(QStringLiteral("Date1")).toDate();
    period->date2 = system.value(QStringLiteral("Date2")).toDate();
    period->emp1 = int(system.value(QStringLiteral("Num_emp1")).toInt());
    period->emp2 = int(system.value(QStringLiteral("Num_emp2")).toInt());
    return {};
}

}  // namespace chronodex::punch
