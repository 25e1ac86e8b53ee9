/*
 * Copies the period choice into a plain value and turns it into row conditions for the data
 * engine. As the selection is a copy, a later change in the shared data module does not reach it.
 */
#include "reportselection.h"

#include "core/masterdata.h"

namespace chronodex::reports {

ReportSelection ReportSelection::fromMasterData(const core::TMasterData& md) {
    const db::PeriodChoice& c = md.selection;
    ReportSelection s;
    s.branch = c.branch;
    s.model = c.model;
    s.firstDate = c.firstDate;
    s.lastDate = c.lastDate;
    s.firstEmployee = c.firstEmployee;
    s.lastEmployee = c.lastEmployee;
    s.firstDepartment = c.firstDepartment;
    s.lastDepartment = c.lastDepartment;
    s.preview = c.preview;
    return s;
}

db::Condition ReportSelection::punchDays(const QString& branchField) const {
    using db::Condition;
    // All four parts must hold. Equal bounds narrow a range to one value: employees 12 to 12 keep
    // only employee 12.
    return Condition::between(QStringLiteral("Date_trav"), firstDate, lastDate) &&
           Condition::eq(branchField, branch) &&
           Condition::between(QStringLiteral("Num_emp"), firstEmployee, lastEmployee) &&
           Condition::between(QStringLiteral("Num_dep"), firstDepartment, lastDepartment);
}

db::Condition ReportSelection::cards() const {
    using db::Condition;
    // The dates play no part here, so the cards are the same whatever the period.
    return Condition::eq(QStringLiteral("Num_succ"), branch) &&
           Condition::between(QStringLiteral("Num_emp"), firstEmployee, lastEmployee) &&
           Condition::between(QStringLiteral("Num_dep"), firstDepartment, lastDepartment);
}

}  // namespace chronodex::reports
