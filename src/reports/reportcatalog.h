#pragma once

#include <QStringList>
#include <optional>

#include "db/database.h"
#include "db/dberror.h"
#include "hoursbydepartment.h"
#include "labelreports.h"
#include "listreports.h"
#include "reportdefinition.h"
#include "reportselection.h"

namespace chronodex::reports {

enum class ReportKind {
    Daily,
    Weekly,
    PunchCard,
    Employees,
    Codes,
    Departments,
    Authorisations,
    TardinessSummary,
    TardinessDetail,
    HoursByDepartment,
    LabelsFront,
    LabelsBack,
    PayLedger,
};

// What a report run needs besides the data folder: which report, the selection, the daily
// report's title and the employee list's order.
struct ReportRequest {
    ReportKind kind = ReportKind::Daily;
    ReportSelection selection;
    QString title = QStringLiteral("Heures originales");
    EmployeeOrder order = EmployeeOrder::Employee;
    // The authorisation report's day start (fraction of a day), found by prepareReport.
    double dayStart = 0;
    LabelOptions labels;
    // The hours by department report's periods.
    int periods = 1;
    DepartmentPeriodKind periodKind = DepartmentPeriodKind::Weekly;
};

// What a report needs done before it is laid out: the authorisation report reads the model of
// the selection (day start; `notice` says why nothing is printed when the model does not ask
// for authorisation, and `skip` is set); the hours by department report fills its work table.
db::DbError prepareReport(db::Database& db, ReportRequest* request, bool* skip, QString* notice);

// The command-line names: daily, weekly, punchcard, employees, codes, departments,
// authorisations, tardiness-summary, tardiness-detail, hours-by-department, labels-front,
// labels-back, pay-ledger.
QStringList reportNames();
std::optional<ReportKind> reportKindFromName(const QString& name);
// Whether the report reads the period's dates (the lists do not).
bool reportUsesDates(ReportKind kind);
// The code and department lists always go to the screen; the others follow the preview flag.
bool reportAlwaysPreviewed(ReportKind kind);

ReportDefinition buildReport(const ReportRequest& request);

}  // namespace chronodex::reports
