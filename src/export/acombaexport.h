#pragma once

#include <QList>
#include <QStringList>

#include "db/database.h"
#include "db/periodchoice.h"
#include "exportcontrol.h"
#include "exportenvironment.h"
#include "exportresult.h"

namespace chronodex::exporting {

// The Acomba import file "PIMPORT.001": fixed-length lines as the report's text-file output
// saves them. A page of the report holds 87 employees, and each page starts with the 50-
// character header line; each employee gives an employee line ("P", 11 characters) and an
// amount line ("M", 73 characters) with the sum of the worked hours.
class AcombaExport : public ExportControl {
public:
    static constexpr const char* kFileName = "PIMPORT.001";
    static constexpr int kEmployeesPerPage = 87;

    AcombaExport(db::Database& db, const ExportEnvironment& env) : m_db(db), m_env(env) {}
    ExportResult run(const db::PeriodChoice& selection);

    // One employee group: the punch days that follow each other with one Num_emp.
    struct Group {
        int Num_succ = 0;  // of the group's first punch day
        int Num_emp = 0;
        int Num_dep = 0;  // of the group's first punch day
        double hours = 0;
    };
    // The file's lines for these groups (header lines with the environment's date and time).
    QStringList lines(const QList<Group>& groups) const;

private:
    db::DbError readGroups(const db::PeriodChoice& selection, QList<Group>* groups);

    db::Database& m_db;
    const ExportEnvironment& m_env;
};

}  // namespace chronodex::exporting
