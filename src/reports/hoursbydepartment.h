#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

#include "db/database.h"
#include "db/dberror.h"
#include "reportdefinition.h"
#include "reportselection.h"

namespace chronodex::reports {

// "Type de calcul": weeks of 7 days, of 14 days, or calendar months counted from the first date.
enum class DepartmentPeriodKind { Weekly, Biweekly, Monthly };
std::optional<DepartmentPeriodKind> departmentPeriodKindFromName(const QString& name);

struct DepartmentPeriod {
    QDate first;
    QDate last;
    bool operator==(const DepartmentPeriod&) const = default;
};

// `count` consecutive periods from `first`; none when count is 0 or less.
QList<DepartmentPeriod> departmentPeriods(const QDate& first, int count, DepartmentPeriodKind kind);

struct HoursByDepartmentRequest {
    int branch = 0;
    QDate firstDate;
    int firstDepartment = 0;
    int lastDepartment = 0;
    int periods = 1;
    DepartmentPeriodKind kind = DepartmentPeriodKind::Weekly;
};

// The most periods one run computes (ten years of weeks).
constexpr int kMaxDepartmentPeriods = 520;

// Fills the work table TmpHrs_dept.db with one row per period and department of the range (also
// the departments without hours): the hours booked in Hrsdept.DB for the branch and the number
// of records found. The table is emptied and refilled in one transaction: it holds the last run
// alone, and a failed run leaves the one before intact. Returns the rows written.
db::DbError fillHoursByDepartment(db::Database& db, const HoursByDepartmentRequest& request,
                                  int* rows = nullptr);

// What is wrong with a request, in a sentence for the clerk; empty when it can run.
QString hoursByDepartmentProblem(const HoursByDepartmentRequest& request);

// "Rapport heures par département", from TmpHrs_dept.db; the selection's dates go to the header.
ReportDefinition hoursByDepartmentReport(const ReportSelection& selection);

}  // namespace chronodex::reports
