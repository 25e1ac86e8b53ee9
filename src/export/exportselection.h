#pragma once

#include <QDate>
#include <limits>

namespace chronodex::exporting {

// The period selection an export works on: branch, dates (both inclusive), employee and
// department ranges (inclusive). The windows fill it from TMasterData's period selection.
struct ExportSelection {
    int branch = 0;
    QDate firstDate;
    QDate lastDate;
    int firstEmployee = std::numeric_limits<int>::min();
    int lastEmployee = std::numeric_limits<int>::max();
    int firstDepartment = std::numeric_limits<int>::min();
    int lastDepartment = std::numeric_limits<int>::max();
};

}  // namespace chronodex::exporting
