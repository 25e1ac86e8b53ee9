#include "reportprinter.h"

#include <QPrinter>

namespace chronodex::reports {

void applyReportPrinter(QPrinter& printer) {
    // The system's default printer until the installation keeps a chosen one.
    Q_UNUSED(printer);
}

}  // namespace chronodex::reports
