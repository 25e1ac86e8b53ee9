#pragma once

#include <QStringList>
#include <optional>

#include "listreports.h"
#include "reportdefinition.h"
#include "reportselection.h"

namespace chronodex::reports {

enum class ReportKind { Daily, Weekly, PunchCard, Employees, Codes, Departments };

// What a report run needs besides the data folder: which report, the selection, the daily
// report's title and the employee list's order.
struct ReportRequest {
    ReportKind kind = ReportKind::Daily;
    ReportSelection selection;
    QString title = QStringLiteral("Heures originales");
    EmployeeOrder order = EmployeeOrder::Employee;
};

// The command-line names: daily, weekly, punchcard, employees, codes, departments.
QStringList reportNames();
std::optional<ReportKind> reportKindFromName(const QString& name);
// Whether the report reads the period's dates (the lists do not).
bool reportUsesDates(ReportKind kind);
// The code and department lists always go to the screen; the others follow the preview flag.
bool reportAlwaysPreviewed(ReportKind kind);

ReportDefinition buildReport(const ReportRequest& request);

}  // namespace chronodex::reports
