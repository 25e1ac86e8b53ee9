#pragma once

#include "db/database.h"
#include "db/periodchoice.h"
#include "exportcontrol.h"
#include "exportdata.h"
#include "exportenvironment.h"
#include "exportresult.h"
#include "overtimebands.h"

namespace chronodex::exporting {

// The Insync costing file "<branch>-<yyyymmdd>.imp" (today's date): per employee the worked
// hours of the whole period split into bands, one quoted comma-separated line per band. The
// hours alone are not quoted, unless they are written with a decimal comma.
class InsyncExport : public ExportControl {
public:
    InsyncExport(db::Database& db, const ExportEnvironment& env) : m_db(db), m_env(env) {}
    ExportResult run(const db::PeriodChoice& selection);

    static QString fileName(int branch, const QDate& today);
    static QString line(int branch, const ExportCard& card, Band band, const QString& hours);

private:
    db::Database& m_db;
    const ExportEnvironment& m_env;
};

}  // namespace chronodex::exporting
