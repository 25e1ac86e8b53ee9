#pragma once

#include "db/condition.h"
#include "reportdefinition.h"
#include "reportselection.h"

namespace chronodex::reports {

// The lateness records of the period whose responsible branch is the selection's, within its
// employee and department ranges.
db::Condition tardinessRows(const ReportSelection& selection);

// "Rapport des retards - Sommaire": one line per employee (late starts, late returns, minutes
// late at the start and from breaks, missing punches) and the same totals per branch.
ReportDefinition tardinessSummary(const ReportSelection& selection);
// "Rapport des retards - Détaillé": one line per date, with each employee's sums and averages.
ReportDefinition tardinessDetail(const ReportSelection& selection);

}  // namespace chronodex::reports
