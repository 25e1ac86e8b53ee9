/*
 * Turns the period selection of the shared data module into a report or an export file. Most
 * reports take one helper, which prepares the request, stops on an error or a notice, and
 * otherwise builds and runs it. The pay ledger leaves that path when preview is off and writes its
 * file instead. The Acomba report runs with preview on, and its file is written from a button
 * added to that preview.
 */
#include "periodreportwindows.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QStatusBar>

#include "core/masterdata.h"
#include "export/acombaexport.h"
#include "export/payledgerexport.h"
#include "reportpreview.h"
#include "reportrun.h"
#include "reports/acombareport.h"
#include "reports/reportcatalog.h"
#include "ui/prompts.h"

namespace chronodex::reports {

namespace {

ReportPreview* run(core::TMasterData& md, QMdiArea* frame, ReportKind kind, const QString& caption) {
    ReportRequest request;
    request.kind = kind;
    request.selection = ReportSelection::fromMasterData(md);
    bool skip = false;
    QString notice;
    // The request goes in by pointer and is built below, so this call must come first. An error is
    // shown as such, a skip as a line in the status bar; both return null, as no preview opened.
    if (db::DbError e = prepareReport(md.database(), &request, &skip, &notice)) {
        ui::showError(frame, e.message);
        return nullptr;
    }
    if (skip) {
        showReportNotice(frame, notice);
        return nullptr;
    }
    return runReport(md, frame, buildReport(request), request.selection.preview, caption);
}

}  // namespace

void showReportNotice(QMdiArea* frame, const QString& text) {
    // Without a frame, or with a frame outside a QMainWindow, the pointer is null and the notice
    // is dropped. The text stays for 15000 ms, that is 15 seconds.
    if (auto* main = qobject_cast<QMainWindow*>(frame ? frame->window() : nullptr))
        main->statusBar()->showMessage(text, 15000);
}

ReportPreview* TReptAuthorisation::open(core::TMasterData& md, QMdiArea* frame) {
    return run(md, frame, ReportKind::Authorisations, QStringLiteral("Autorisations"));
}

ReportPreview* TReptRetardSum::open(core::TMasterData& md, QMdiArea* frame) {
    return run(md, frame, ReportKind::TardinessSummary, QStringLiteral("Rapport des retards - Sommaire"));
}

ReportPreview* TReptRetardDet::open(core::TMasterData& md, QMdiArea* frame) {
    return run(md, frame, ReportKind::TardinessDetail, QStringLiteral("Rapport des retards - Détaillé"));
}

ReportPreview* TReptPayLedger::open(core::TMasterData& md, QMdiArea* frame) {
    // With preview off no report is built: the export takes the period choice itself, and null is
    // returned after success too, because there is no window to hand back.
    if (md.selection.preview)
        return run(md, frame, ReportKind::PayLedger, QStringLiteral("Pay Ledger"));
    const exporting::ExportEnvironment env =
        exporting::installationExportEnvironment(md.aliases(), md.dateFormat());
    exporting::PayLedgerExport ledger(md.database(), env);
    const exporting::ExportResult result = ledger.run(md.selection);
    if (!result.ok()) {
        ui::showError(frame, result.detail.isEmpty() ? result.error : result.error + "\n" + result.detail);
        return nullptr;
    }
    showReportNotice(frame, QStringLiteral("Registre de paie écrit dans %1").arg(result.files.join(", ")));
    return nullptr;
}

ReportPreview* TReptExportAcomba::open(core::TMasterData& md, QMdiArea* frame) {
    // The file holds what the preview showed: the selection of the moment the report was asked for.
    const db::PeriodChoice selection = md.selection;
    // The fixed true takes the place of the selection's own preview flag, since the button below
    // needs a preview to sit in.
    ReportPreview* preview = runReport(md, frame, acombaReport(ReportSelection::fromMasterData(md)), true,
                                       QStringLiteral("Exporter données au système Acomba"));
    if (!preview)
        return nullptr;
    preview->addOutput(
        preview->text("Imprimer dans un fichier &texte...", "Print to a &text file..."),
        preview->text("Écrire le fichier %1 de la paie Acomba dans le dossier d'exportation",
                      "Write the Acomba payroll file %1 into the export folder")
            .arg(QLatin1String(exporting::AcombaExport::kFileName)),
        [&md, frame, preview, selection] {
            // Runs at each click, after open has returned: `md` is held by reference and must
            // outlive the preview. The export environment is read anew each time, while the
            // selection is the copy taken at the start.
            const exporting::ExportEnvironment env =
                exporting::installationExportEnvironment(md.aliases(), md.dateFormat());
            exporting::AcombaExport acomba(md.database(), env);
            const exporting::ExportResult result = acomba.run(selection);
            if (!result.ok()) {
                ui::showError(preview,
                              result.detail.isEmpty() ? result.error : result.error + "\n" + result.detail);
                return;
            }
            showReportNotice(frame, QStringLiteral("Fichier Acomba écrit : %1 (%2 lignes)")
                                        .arg(result.files.join(", "))
                                        .arg(result.rows));
        });
    return preview;
}

}  // namespace chronodex::reports
