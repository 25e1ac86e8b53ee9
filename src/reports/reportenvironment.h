#pragma once

#include <QDateTime>

#include "db/dateformat.h"
#include "reportformat.h"

namespace chronodex::reports {

// What a report prints that comes from outside its data: the installation's date format, the
// workstation's number separators and the moment of printing. Tests fix every part of it.
struct ReportEnvironment {
    db::DateFormat dates;
    NumberStyle numbers = NumberStyle::workstation();
    QDateTime now = QDateTime::currentDateTime();
};

}  // namespace chronodex::reports
