/*
 * Ties the report names and kinds to the functions that build the reports. A request goes through
 * prepareReport before buildReport, because preparation stores the day start in the request or
 * fills the table that the hours by department report needs.
 */
#include "reportcatalog.h"

#include "authorisationreport.h"
#include "hoursreports.h"
#include "payledgerreport.h"
#include "tardinessreports.h"

namespace chronodex::reports {

namespace {
// The order must follow ReportKind, since a position here is cast to the kind: "punchcard" at 2
// becomes ReportKind::PunchCard. Insert a new name at the same place in both.
const QStringList kNames = {
    "daily",        "weekly",         "punchcard",         "employees",        "codes",
    "departments",  "authorisations", "tardiness-summary", "tardiness-detail", "hours-by-department",
    "labels-front", "labels-back",    "pay-ledger"};
}

QStringList reportNames() {
    return kNames;
}

std::optional<ReportKind> reportKindFromName(const QString& name) {
    // The input is lowered, the list is not, so its names must be lower case to be found.
    const qsizetype i = kNames.indexOf(name.toLower());
    if (i < 0)
        return std::nullopt;
    return ReportKind(i);
}

bool reportUsesDates(ReportKind kind) {
    switch (kind) {
        case ReportKind::Employees:
        case ReportKind::Codes:
        case ReportKind::Departments:
        case ReportKind::LabelsFront:
        case ReportKind::LabelsBack:
            return false;
        // A kind not listed above counts as using dates, so a new undated report needs its own
        // case.
        default:
            return true;
    }
}

bool reportAlwaysPreviewed(ReportKind kind) {
    return kind == ReportKind::Codes || kind == ReportKind::Departments ||
           kind == ReportKind::HoursByDepartment;
}

// Success does not mean there is something to print: check skip as well as the error. Both outputs
// are reset first, so nothing remains from an earlier request.
db::DbError prepareReport(db::Database& db, ReportRequest* r, bool* skip, QString* notice) {
    *skip = false;
    notice->clear();
    if (r->kind == ReportKind::Authorisations) {
        AuthorisationSetup setup;
        if (db::DbError e = readAuthorisationSetup(db, r->selection, &setup))
            return e;
        r->dayStart = setup.dayStart;
        if (!setup.asked) {
            *skip = true;
            *notice = authorisationNotAskedText(r->selection);
        }
    } else if (r->kind == ReportKind::HoursByDepartment) {
        const ReportSelection& s = r->selection;
        // Only the first date is passed; the number and kind of periods set how far the table
        // reaches.
        return fillHoursByDepartment(
            db, {s.branch, s.firstDate, s.firstDepartment, s.lastDepartment, r->periods, r->periodKind});
    }
    return {};
}

ReportDefinition buildReport(const ReportRequest& r) {
    // Without a default case, compilers can warn about a kind that is not handled. A value outside
    // the enum gets the empty definition at the end.
    switch (r.kind) {
        case ReportKind::Daily:
            return dailyHoursReport(r.selection, r.title);
        case ReportKind::Weekly:
            return weeklyHoursReport(r.selection);
        case ReportKind::PunchCard:
            return punchCardReport(r.selection);
        case ReportKind::Employees:
            return employeeList(r.selection, r.order);
        case ReportKind::Codes:
            return codeList();
        case ReportKind::Departments:
            return departmentList();
        case ReportKind::Authorisations:
            return authorisationReport(r.selection, r.dayStart);
        case ReportKind::TardinessSummary:
            return tardinessSummary(r.selection);
        case ReportKind::TardinessDetail:
            return tardinessDetail(r.selection);
        case ReportKind::HoursByDepartment:
            return hoursByDepartmentReport(r.selection);
        case ReportKind::LabelsFront:
            return frontLabels(r.selection, r.labels);
        case ReportKind::LabelsBack:
            return backLabels(r.selection, r.labels);
        case ReportKind::PayLedger:
            return payLedgerReport(r.selection);
    }
    return {};
}

}  // namespace chronodex::reports
