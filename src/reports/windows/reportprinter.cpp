/*
 * Passes the printer on to the core function that configures it.
 */
#include "reportprinter.h"

#include <QPrinter>

#include "printerchoice/printerchoice.h"

namespace chronodex::reports {

void applyReportPrinter(QPrinter& printer) {
    core::applyConfiguredPrinter(printer);
}

}  // namespace chronodex::reports
