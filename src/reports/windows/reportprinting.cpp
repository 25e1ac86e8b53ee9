/*
 * Prints the stored pages of a report. A QPrinter is set up with the configured printer and the
 * report's paper, offered in a print dialog and, once accepted, painted page by page from the
 * store, so nothing is laid out again.
 */
#include "reportprinting.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include "reportprinter.h"
#include "reports/pagepainter.h"
#include "reports/pagestore.h"
#include "ui/frenchtranslations.h"
#include "ui/prompts.h"

namespace chronodex::reports {

bool askPrinter(QPrinter& printer, const PageSetup& setup, QWidget* parent, core::ReportLanguage language) {
    // Applied first, so that the report's own paper and orientation are set on top of it, and all
    // of it before the dialog opens on this printer.
    applyReportPrinter(printer);
    printer.setFullPage(true);
    printer.setPageSize(QPageSize(QSizeF(setup.paperWidth, setup.paperHeight), QPageSize::Millimeter));
    printer.setPageOrientation(setup.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    const ui::QtTextsInEnglish english(language == core::ReportLanguage::English);
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(core::engineText(language, "Imprimer", "Print"));
    return dialog.exec() == QDialog::Accepted;
}

void printPages(QPrinter& printer, const PageStore& store, core::ReportLanguage language) {
    const int count = store.count();
    int from = 1, to = count;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        // Pages count from 1 and are cut to those stored: 3 to 99 in a report of 5 prints 3 to 5.
        // A last page of 0 means up to the end.
        from = std::max(1, printer.fromPage());
        to = std::min(count, printer.toPage() > 0 ? printer.toPage() : count);
    }
    QPainter painter;
    if (!painter.begin(&printer)) {
        ui::showError(nullptr, core::engineText(language, "L'imprimante %1 ne peut être utilisée.",
                                                "The printer %1 cannot be used.")
                                   .arg(printer.printerName()));
        return;
    }
    const PagePainter pages(store.pageFormat());
    // Printer dots per millimetre: at 600 dpi about 23.6.
    const double pixelsPerMm = printer.resolution() / 25.4;
    for (int n = from; n <= to; ++n) {
        // The painter begins on an open page, so a new one is needed only between pages; otherwise
        // a blank sheet would come first.
        if (n > from)
            printer.newPage();
        pages.paint(painter, store.page(n - 1), pixelsPerMm);
    }
    painter.end();
}

void printStoredPages(const PageStore& store, QWidget* parent, core::ReportLanguage language) {
    QPrinter printer(QPrinter::HighResolution);
    if (askPrinter(printer, store.pageFormat().setup, parent, language))
        printPages(printer, store, language);
}

}  // namespace chronodex::reports
