#pragma once

class QPrinter;

namespace chronodex::reports {

// Points a printer at the one the installation chose for its reports (the printer set-up of
// the tools menu); the one place the report windows learn it.
void applyReportPrinter(QPrinter& printer);

}  // namespace chronodex::reports
