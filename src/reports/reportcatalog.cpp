#include "reportcatalog.h"

#include "hoursreports.h"

namespace chronodex::reports {

namespace {
const QStringList kNames = {"daily", "weekly", "punchcard", "employees", "codes", "departments"};
}

QStringList reportNames() {
    return kNames;
}

std::optional<ReportKind> reportKindFromName(const QString& name) {
    const qsizetype i = kNames.indexOf(name.toLower());
    if (i < 0)
        return std::nullopt;
    return ReportKind(i);
}

bool reportUsesDates(ReportKind kind) {
    return kind == ReportKind::Daily || kind == ReportKind::Weekly || kind == ReportKind::PunchCard;
}

bool reportAlwaysPreviewed(ReportKind kind) {
    return kind == ReportKind::Codes || kind == ReportKind::Departments;
}

ReportDefinition buildReport(const ReportRequest& r) {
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
    }
    return {};
}

}  // namespace chronodex::reports
