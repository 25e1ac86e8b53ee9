#pragma once

#include <QString>

class QMdiArea;

namespace chronodex::core {
class TMasterData;
}

namespace chronodex::reports {

class ReportPreview;

// The report windows that run at once from the period selection, on the screen or the printer
// as its preview flag says. Each returns the preview it opened, if any.

// The supervisors' transactions of the period. When the model of the selection does not ask for
// authorisation nothing is printed, and the main window's status bar says why.
struct TReptAuthorisation {
    static ReportPreview* open(core::TMasterData& md, QMdiArea* frame);
};
struct TReptRetardSum {
    static ReportPreview* open(core::TMasterData& md, QMdiArea* frame);
};
struct TReptRetardDet {
    static ReportPreview* open(core::TMasterData& md, QMdiArea* frame);
};
// "Pay Ledger": the report on the screen when the selection asks for preview; otherwise the
// ledger's text file, written by the pay ledger export.
struct TReptPayLedger {
    static ReportPreview* open(core::TMasterData& md, QMdiArea* frame);
};

// "Exporter données au système Acomba" with the preview flag: the report of the Acomba file on
// the screen only; PIMPORT.001 is written when the clerk prints it to the text file from there.
struct TReptExportAcomba {
    static ReportPreview* open(core::TMasterData& md, QMdiArea* frame);
};

// A line in the main window's status bar (a report that printed nothing, a file written).
void showReportNotice(QMdiArea* frame, const QString& text);

}  // namespace chronodex::reports
