#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <functional>

#include "db/database.h"
#include "db/periodchoice.h"
#include "exportdata.h"
#include "exportenvironment.h"
#include "exportresult.h"
#include "overtimebands.h"

namespace chronodex::exporting {

// One employee's hours of one pass, split into bands by the thresholds of the employee's card.
struct EmployeeBands {
    ExportCard card;
    OvertimeBands bands;
};

// For each card in order, the worked hours from `from` to `to` split into bands; employees
// without hours in the pass are left out. The thresholds are weekly, but they apply to the
// pass whatever its length.
db::DbError employeeBandsOfPass(db::Database& db, const db::PeriodChoice& selection,
                                const QList<ExportCard>& cards, const QDate& from, const QDate& to,
                                QList<EmployeeBands>* out, ExportControl* control = nullptr);

// The line of one employee's band, given the hours as the export writes them.
using BandLine = std::function<QString(const ExportCard& card, Band band, const QString& hours)>;

// A file of one line per employee and band over the whole selected period, followed by the
// bands' summary: the costing exports that differ only in their line and file name.
ExportResult exportBandsOfPeriod(db::Database& db, const ExportEnvironment& env,
                                 const db::PeriodChoice& selection, const QString& fileName,
                                 const BandLine& line, ExportControl* control = nullptr);

}  // namespace chronodex::exporting
