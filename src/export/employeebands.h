#pragma once

#include <QDate>
#include <QList>

#include "db/database.h"
#include "exportdata.h"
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
db::DbError employeeBandsOfPass(db::Database& db, const ExportSelection& selection,
                                const QList<ExportCard>& cards, const QDate& from, const QDate& to,
                                QList<EmployeeBands>* out);

}  // namespace chronodex::exporting
