#pragma once

#include <QDate>
#include <QString>

#include "db/condition.h"

namespace chronodex::core {
class TMasterData;
}

namespace chronodex::reports {

// The part of the period selection that the reports read: branch, model, dates (both
// inclusive), employee and department ranges (inclusive), and whether to preview.
struct ReportSelection {
    int branch = 0;
    QString model;
    QDate firstDate;
    QDate lastDate;
    int firstEmployee = 0;
    int lastEmployee = 0;
    int firstDepartment = 0;
    int lastDepartment = 0;
    bool preview = true;

    // The one place where a report learns the selection: the period choice of the shared data
    // module, as the period dialog (or loadSelectionFromSystem) left it.
    static ReportSelection fromMasterData(const core::TMasterData& md);

    // The punch days of the period: dates, employees and departments, and the branch compared
    // with `branchField` ("Num_succ" where the day was punched, "Succ_rsp" the responsible branch).
    db::Condition punchDays(const QString& branchField) const;
    // The cards of the branch within the employee and department ranges.
    db::Condition cards() const;
};

}  // namespace chronodex::reports
