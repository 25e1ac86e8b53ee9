#pragma once

#include <QString>

#include "reports/reportdefinition.h"

class QMdiArea;

namespace chronodex::core {
class TMasterData;
}

namespace chronodex::reports {

class ReportPreview;

// The installation's environment of a report: its date format, the workstation's separators,
// now.
ReportEnvironment installationReportEnvironment(const core::TMasterData& md);

// Runs a report as its window would: on the screen in a maximised preview inside the main
// window's frame when `preview` is set, otherwise on the printer after the print dialog. The
// layout runs on a worker thread with its own connection to the data folder. Returns the
// preview when one was opened.
ReportPreview* runReport(core::TMasterData& md, QMdiArea* frame, ReportDefinition report, bool preview,
                         const QString& caption);

}  // namespace chronodex::reports
