#pragma once

#include <QString>

#include "reportdefinition.h"
#include "reportselection.h"

namespace chronodex::reports {

// The daily hours report: the punch days of the branch, one page per work date, under a title
// ("Heures originales", "Heures rectifiées").
ReportDefinition dailyHoursReport(const ReportSelection& selection, const QString& title);
// The weekly hours report: the punch days whose responsible branch is the selection's, per
// employee, kept together, with the employee's and the report's totals.
ReportDefinition weeklyHoursReport(const ReportSelection& selection);
// The punch card report: the same days per employee, each employee on a page of its own.
ReportDefinition punchCardReport(const ReportSelection& selection);

}  // namespace chronodex::reports
