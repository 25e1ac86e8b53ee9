#pragma once

#include "db/database.h"
#include "db/periodchoice.h"
#include "exportcontrol.h"
#include "exportenvironment.h"
#include "exportresult.h"

namespace chronodex::exporting {

// The Sage hand-over: empties poin01.dbf in the export folder and fills it with one row per
// employee and work date (the day's worked hours), followed by a row of the day's premium
// hours when there are any. The table belongs to the payroll package and must exist.
class SageExport : public ExportControl {
public:
    static constexpr const char* kFileName = "poin01.dbf";

    SageExport(db::Database& db, const ExportEnvironment& env) : m_db(db), m_env(env) {}
    // The result line is "%d enregistrements exportés" with the rows now in the table.
    ExportResult run(const db::PeriodChoice& selection);

private:
    db::Database& m_db;
    const ExportEnvironment& m_env;
};

// Day of the week as the payroll package numbers it: 1 Sunday, 2 Monday ... 7 Saturday.
int sageDayOfWeek(const QDate& date);

}  // namespace chronodex::exporting
