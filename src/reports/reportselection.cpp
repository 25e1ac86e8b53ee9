#include "reportselection.h"

#include "core/masterdata.h"

namespace chronodex::reports {

ReportSelection ReportSelection::fromMasterData(const core::TMasterData& md) {
    ReportSelection s;
    s.branch = md.SelSucc;
    s.model = md.SelModel;
    s.firstDate = md.SelDate1;
    s.lastDate = md.SelDate2;
    s.firstEmployee = md.SelEmp1;
    s.lastEmployee = md.SelEmp2;
    s.firstDepartment = md.SelDep1;
    s.lastDepartment = md.SelDep2;
    s.preview = md.SelPreview;
    return s;
}

db::Condition ReportSelection::punchDays(const QString& branchField) const {
    using db::Condition;
    return Condition::between(QStringLiteral("Date_trav"), firstDate, lastDate) &&
           Condition::eq(branchField, branch) &&
           Condition::between(QStringLiteral("Num_emp"), firstEmployee, lastEmployee) &&
           Condition::between(QStringLiteral("Num_dep"), firstDepartment, lastDepartment);
}

db::Condition ReportSelection::cards() const {
    using db::Condition;
    return Condition::eq(QStringLiteral("Num_succ"), branch) &&
           Condition::between(QStringLiteral("Num_emp"), firstEmployee, lastEmployee) &&
           Condition::between(QStringLiteral("Num_dep"), firstDepartment, lastDepartment);
}

}  // namespace chronodex::reports
