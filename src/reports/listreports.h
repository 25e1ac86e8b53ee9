#pragma once

#include "reportdefinition.h"
#include "reportselection.h"

namespace chronodex::reports {

// The orders of the employee list ("Trier par").
enum class EmployeeOrder { Employee, Card, Department };

// The cards of the branch within the selection's ranges, in the chosen order.
ReportDefinition employeeList(const ReportSelection& selection, EmployeeOrder order);
// Every supervisor code, every department, in key order.
ReportDefinition codeList();
ReportDefinition departmentList();

}  // namespace chronodex::reports
