#pragma once

#include "db/condition.h"
#include "reportdefinition.h"
#include "reportselection.h"

namespace chronodex::reports {

// The punch days of the pay ledger: the period, the responsible branch, the employee and
// department ranges, excluded days left out.
db::Condition payLedgerRows(const ReportSelection& selection);

// The pay ledger on the screen or paper: one line per employee with the worked hours of the
// period, a running total at the foot of each page. Without preview the ledger is the text file
// of exporting::PayLedgerExport instead.
ReportDefinition payLedgerReport(const ReportSelection& selection);

}  // namespace chronodex::reports
