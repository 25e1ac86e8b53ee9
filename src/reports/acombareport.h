#pragma once

#include "db/condition.h"
#include "reportdefinition.h"
#include "reportselection.h"

namespace chronodex::reports {

// The punch days of the Acomba file: the period, the responsible branch, the employee and
// department ranges, days with worked hours only, excluded days left out.
db::Condition acombaRows(const ReportSelection& selection);

// The Acomba export on the screen, as the preview shows it before the clerk prints it to the
// text file: the header line of each page, then per employee the employee line ("P", number,
// department of the first day), the name and the amount line ("M", the worked hours as
// "00000.00", eight empty amounts). The file itself is exporting::AcombaExport's.
ReportDefinition acombaReport(const ReportSelection& selection);

}  // namespace chronodex::reports
