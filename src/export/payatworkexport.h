#pragma once

#include "db/database.h"
#include "db/periodchoice.h"
#include "exportcontrol.h"
#include "exportdata.h"
#include "exportenvironment.h"
#include "exportresult.h"
#include "overtimebands.h"

namespace chronodex::exporting {

// The Pay@Work file "<branch>hr.csv" (left-padded with "0" to 12 characters): per employee the
// worked hours of the whole period split into bands, one line "employee,code,hours" per band.
// Hours written with a decimal comma are quoted, so that each line keeps its three fields.
class PayAtWorkExport : public ExportControl {
public:
    PayAtWorkExport(db::Database& db, const ExportEnvironment& env) : m_db(db), m_env(env) {}
    ExportResult run(const db::PeriodChoice& selection);

    static QString fileName(int branch);
    static QString line(const ExportCard& card, Band band, const QString& hours);

private:
    db::Database& m_db;
    const ExportEnvironment& m_env;
};

}  // namespace chronodex::exporting
