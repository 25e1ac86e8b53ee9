#pragma once

#include <QString>

#include "db/database.h"
#include "db/periodchoice.h"
#include "exportcontrol.h"
#include "exportdata.h"
#include "exportenvironment.h"
#include "exportresult.h"
#include "overtimebands.h"

namespace chronodex::exporting {

// The Paie évolutive export in its four variants (TMasterData's ExportKind):
//  "PC"  two weekly passes, PC records (124 characters); an empty employee file for 14 days;
//  "52"  one pass over the whole period, band records (32 characters);
//  "T", "F"  two weekly passes, only for a 14-day period: band records and an employee file
//        whose records end with the variant letter.
// The hours file is "<branch>PG.int" and the employee file "<branch>PY.int", both names
// left-padded with "0" to 12 characters.
class PaieEvolutiveExport : public ExportControl {
public:
    PaieEvolutiveExport(db::Database& db, const ExportEnvironment& env) : m_db(db), m_env(env) {}
    ExportResult run(const db::PeriodChoice& selection, const QString& variant);

    static bool isVariant(const QString& variant);
    static QString hoursFileName(int branch);
    static QString employeeFileName(int branch);

    // The records, given the band's hours already as text.
    static QString bandRecord(const ExportCard& card, Band band, const QString& hours);
    static QString employeeRecord(const ExportCard& card, const QString& variant);
    static QString pcRecord(const ExportCard& card, Band band, const QString& hours, const QDate& lastDate);

private:
    db::Database& m_db;
    const ExportEnvironment& m_env;
};

}  // namespace chronodex::exporting
