/*
 * Hands the printer to the core's configured-printer choice for the report windows.
 */
#include "reportprinter.h"

#include <QPrinter>

#include "core/printerchoice.h"

namespace chronodex::reports {

void applyReportPrinter(QPrinter& printer) {
    core::applyConfiguredPrinter(printer);
}

}  // namespace chronodex::reports
