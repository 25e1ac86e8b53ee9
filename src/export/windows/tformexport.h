#pragma once

#include <QDate>
#include <atomic>
#include <functional>

#include "core/windows/procedurewindow.h"
#include "export/exportenvironment.h"
#include "export/exportresult.h"
#include "export/payrollexport.h"

class QLabel;
class QMdiArea;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace chronodex::core {
class TMasterData;
}

namespace chronodex::exporting {

// The window of a payroll export: runs the export of the period selection on a worker thread
// while a progress bar follows the work dates read, then shows the file written, the lines or rows and the
// result lines of the format, or the format's error message when the export alias or the file failed (nothing
// is written then). The Sage window adds "Visualiser", which shows poin01.dbf's rows; the Insync window a
// button that prints the window; the Acomba window shows the file's lines when the selection asks for a
// preview. While the export runs, "Arrêter" (or Escape, or closing the window) stops it: nothing is written,
// the files of an earlier export stay as they were, and the window says so.
class TFormExport : public core::ProcedureWindow {
    Q_OBJECT
public:
    TFormExport(core::TMasterData& md, PayrollFormat format, QWidget* parent = nullptr);
    ~TFormExport() override;

    // Runs the export with the installation's environment (the alias "QTA Export" ...).
    void ExportData();
    void ExportData(const ExportEnvironment& env);

    PayrollFormat format() const { return m_format; }
    const ExportResult& result() const { return m_result; }
    QLabel* pathLabel() const { return m_path; }
    QLabel* summaryLabel() const { return m_summary; }
    QPushButton* viewButton() const { return m_view; }
    QPushButton* printButton() const { return m_print; }
    QTableWidget* grid() const { return m_grid; }
    QPushButton* button() const { return m_button; }
    QLabel* dateLabel() const { return m_date; }
    QProgressBar* progressBar() const { return m_progress; }

    // "Arrêter".
    void stop() { requestStop(); }
    // For tests: called on the worker thread at each report of the export.
    void setProgressHook(std::function<void(const ExportProgress&)> hook) { m_hook = std::move(hook); }

    // "Visualiser": the rows of poin01.dbf.
    void Button1Click();

    // The window of each menu entry; the Paie évolutive window takes its variant from ExportKind.
    static TFormExport* open(core::TMasterData& md, QMdiArea* frame, PayrollFormat format,
                             core::StepDone done = {});
    static QString caption(PayrollFormat format);

protected:
    void requestStop() override { m_stop = true; }

private:
    void showProgress(const ExportProgress& where);
    void finish(const QString& openError);
    void showFailure(const QString& error, const QString& explanation);
    // After a whole export: asks whether to close the branch's exported dates (those not closed
    // already) and says what was done under the summary.
    void offerClosing(const QStringList& files);
    // Before an export: when hours of its dates changed since they were last exported, asks
    // whether to export them anyway. False when the clerk says no (or the journal cannot be read).
    bool confirmChangedHours(const db::PeriodChoice& selection);

    core::TMasterData& m_md;
    PayrollFormat m_format;
    QLabel* m_path;
    QLabel* m_summary;
    QProgressBar* m_progress;
    QLabel* m_date;
    QPushButton* m_button;
    QPushButton* m_view = nullptr;
    QPushButton* m_print = nullptr;
    QTableWidget* m_grid = nullptr;
    QDate m_firstDate;  // of the period under way
    std::atomic_bool m_stop{false};
    std::function<void(const ExportProgress&)> m_hook;
    ExportResult m_result;  // written by the worker, read after it ended
    QString m_journalError;  // the worker's, when the export's journal entry failed
};

// The format of the Paie évolutive window for an export kind ("PC", "52", "T", "F").
PayrollFormat paieEvolutiveFormat(const QString& exportKind);

}  // namespace chronodex::exporting
