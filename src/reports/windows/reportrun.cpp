/*
 * Runs a finished report definition along one of two paths. With preview, a page store and a
 * layout job are handed to a preview window placed in the MDI frame. Without it, a self-owned
 * object lays the pages out behind a progress dialog and prints them when the job ends. On the
 * printer path the print dialog comes before the layout starts, so a refusal costs no layout work.
 */
#include "reportrun.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrinter>
#include <QProgressDialog>

#include "core/masterdata.h"
#include "reportpreview.h"
#include "reportprinting.h"
#include "reports/pagestore.h"
#include "reports/pdfoutput.h"
#include "reports/reportjob.h"
#include "ui/prompts.h"

namespace chronodex::reports {

namespace {

// A report that goes straight to the printer: laid out with a progress dialog that can stop
// it, then printed; it deletes itself at the end.
class DirectPrint : public QObject {
public:
    DirectPrint(core::TMasterData& md, ReportDefinition report, QWidget* parent)
        : m_printer(QPrinter::HighResolution),
          m_store(std::make_unique<PageStore>()),
          m_language(md.reportLanguage) {
        setParent(parent);
        m_job = std::make_unique<ReportJob>(md.database().folder(), std::move(report),
                                            installationReportEnvironment(md), *m_store);
        m_progress =
            new QProgressDialog(core::engineText(m_language, "Préparation du rapport pour l'imprimante...",
                                                 "Preparing the report for the printer..."),
                                core::engineText(m_language, "Arrêter", "Stop"), 0, 0, parent);
        m_progress->setWindowTitle(core::engineText(m_language, "Impression", "Printing"));
        m_progress->setWindowModality(Qt::WindowModal);
        m_progress->setMinimumDuration(300);
        // The store is closed to further pages before the job is told to cancel, so pages still
        // being laid out have nowhere to go.
        connect(m_progress, &QProgressDialog::canceled, this, [this] {
            m_store->refuseMore();
            m_job->cancel();
        });
        // The dialog opens with the range 0 to 0, which Qt shows as a busy bar, until the first
        // total arrives. It counts in int, hence the cap at INT_MAX for larger 64-bit values.
        connect(m_job.get(), &ReportJob::progress, this, [this](qint64 done, qint64 total) {
            m_progress->setMaximum(int(std::min<qint64>(total, INT_MAX)));
            m_progress->setValue(int(std::min<qint64>(done, INT_MAX)));
        });
        connect(m_job.get(), &ReportJob::finished, this, [this, parent] {
            m_progress->hide();
            const LayoutResult& r = m_job->result();
            if (r.error)
                ui::showError(parent, r.error.message);
            else if (m_store->complete())
                printPages(m_printer, *m_store, m_language);
            // Deletion is deferred because this code runs in answer to a signal of m_job, which
            // this object owns and would destroy with itself.
            m_progress->deleteLater();
            deleteLater();
        });
    }
    QPrinter& printer() { return m_printer; }
    core::ReportLanguage language() const { return m_language; }
    void start() { m_job->start(); }

private:
    QPrinter m_printer;
    // Declared before m_job, so it is destroyed after the job that was built on it.
    std::unique_ptr<PageStore> m_store;
    core::ReportLanguage m_language;
    std::unique_ptr<ReportJob> m_job;
    QProgressDialog* m_progress = nullptr;
};

}  // namespace

ReportEnvironment installationReportEnvironment(const core::TMasterData& md) {
    ReportEnvironment env;
    env.dates = md.dateFormat();
    return env;
}

ReportPreview* runReport(core::TMasterData& md, QMdiArea* frame, ReportDefinition report, bool preview,
                         const QString& caption) {
    if (!preview) {
        // The definition is copied here, not moved, because its page setup is still needed for the
        // print dialog on the next line.
        auto* print = new DirectPrint(md, report, frame);
        if (!askPrinter(print->printer(), report.page, frame, print->language())) {
            delete print;
            return nullptr;
        }
        print->start();
        return nullptr;
    }
    auto store = std::make_unique<PageStore>();
    auto job = std::make_unique<ReportJob>(md.database().folder(), std::move(report),
                                           installationReportEnvironment(md), *store);
    auto* view = new ReportPreview(std::move(store), std::move(job), nullptr, md.reportLanguage);
    view->setPdfName(PdfOutput::suggestedFileName(caption, md.selection.firstDate, md.selection.lastDate));
    // The subwindow takes the view as its child and is deleted on closing, so the returned pointer
    // is good until the user closes the preview.
    QMdiSubWindow* sub = frame->addSubWindow(view);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(caption);
    sub->showMaximized();
    view->setFocus();
    return view;
}

}  // namespace chronodex::reports
