/*
 * Runs one payroll export from its window and reports how it ended. ExportData asks about changed
 * hours on the window's thread, then hands copies of the selection and environment to a worker,
 * which fills m_result and, once files are in place, records them in the journal. Progress comes
 * back as queued calls, because widgets may be touched only on their own thread. The end arrives
 * in finish, which reads m_result, shows it, may offer to close the period, and ends the step.
 * m_stop is the one flag the window sets for the worker while it runs.
 */
#include "tformexport.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

#include "core/masterdata.h"
#include "db/dbasefile.h"
#include "tables/closeddates.h"
#include "tables/exportjournal.h"
#include "tables/journal.h"
#include "ui/printwindow.h"
#include "ui/prompts.h"

namespace chronodex::exporting {

// The comparison is exact, so "PC", an empty kind, an unknown one and a lower-case "t" all give
// PaiePC.
PayrollFormat paieEvolutiveFormat(const QString& exportKind) {
    if (exportKind == QLatin1String("52"))
        return PayrollFormat::Paie52;
    if (exportKind == QLatin1String("T"))
        return PayrollFormat::PaieT;
    if (exportKind == QLatin1String("F"))
        return PayrollFormat::PaieF;
    return PayrollFormat::PaiePC;
}

QString TFormExport::caption(PayrollFormat format) {
    switch (format) {
        case PayrollFormat::Sage:
            return QStringLiteral("Exporter données au système SAGES");
        case PayrollFormat::Acomba:
            return QStringLiteral("Exporter données au système Acomba");
        case PayrollFormat::Insync:
            return QStringLiteral("Exporter données au système de la Ceridian");
        case PayrollFormat::PayLedger:
            return QStringLiteral("Régistre de paie");
        // These five share the title below the switch.
        case PayrollFormat::PaiePC:
        case PayrollFormat::Paie52:
        case PayrollFormat::PaieT:
        case PayrollFormat::PaieF:
        case PayrollFormat::PayAtWork:
            break;
    }
    return QStringLiteral("Exporter données au système de la paie évolutive");
}

// Builds the widgets once for the life of the window. m_view and m_grid exist only for Sage and
// m_print only for Insync; elsewhere they stay null, so code that uses them tests the pointer or
// the format first.
TFormExport::TFormExport(core::TMasterData& md, PayrollFormat format, QWidget* parent)
    : ProcedureWindow(parent), m_md(md), m_format(format) {
    setWindowTitle(caption(format));
    m_path = new QLabel(this);
    m_path->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_summary = new QLabel(this);
    m_summary->setWordWrap(true);
    m_progress = new QProgressBar(this);
    m_progress->setFormat(QStringLiteral("%v / %m jours"));
    m_progress->hide();
    m_date = new QLabel(this);
    m_date->hide();
    m_button = new QPushButton(QStringLiteral("&Fermer"), this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_path);
    layout->addWidget(m_date);
    layout->addWidget(m_progress);
    layout->addWidget(m_summary);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    if (format == PayrollFormat::Sage) {
        m_view = new QPushButton(QStringLiteral("&Visualiser"), this);
        m_view->hide();
        buttons->addWidget(m_view);
        connect(m_view, &QPushButton::clicked, this, &TFormExport::Button1Click);
        m_grid = new QTableWidget(this);
        m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
        m_grid->hide();
        layout->addWidget(m_grid, 1);
    }
    if (format == PayrollFormat::Insync) {
        m_print = new QPushButton(QStringLiteral("&Imprimer"), this);
        m_print->setToolTip(QStringLiteral("Imprimer la fenêtre"));
        buttons->addWidget(m_print);
        connect(m_print, &QPushButton::clicked, this, [this] { ui::printWindowImage(this); });
    }
    buttons->addWidget(m_button);
    layout->addStretch();
    layout->addLayout(buttons);
    setMinimumWidth(520);
    setFocusProxy(m_button);
    connect(m_button, &QPushButton::clicked, this, [this] { stopOrClose(m_button); });
    // Escape stops the export, then closes the window, as the button does.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Limits Escape to this window and its children, so that pressing it in another window of the
    // frame doesn't stop this export.
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, [this] { stopOrClose(m_button); });
    connect(&work(), &core::BackgroundWork::finished, this, &TFormExport::finish);
}

// The worker's function uses m_result, m_stop and m_hook through this object. The wait belongs
// here because the base class destructor runs only after those members are gone.
TFormExport::~TFormExport() {
    // A stopped export writes nothing: the window waits for it to let go of its files.
    stopAndWait();
}

TFormExport* TFormExport::open(core::TMasterData& md, QMdiArea* frame, PayrollFormat format,
                               core::StepDone done) {
    auto* window = new TFormExport(md, format);
    // Set before the export starts: when the clerk declines the changed hours, ExportData reaches
    // finish, and so endStep, before it returns.
    window->setStepDone(std::move(done));
    showInFrame(window, frame, format == PayrollFormat::Sage);
    window->ExportData();
    return window;
}

void TFormExport::ExportData() {
    ExportData(installationExportEnvironment(m_md.aliases(), m_md.dateFormat()));
}

void TFormExport::ExportData(const ExportEnvironment& env) {
    // A second call during a run is ignored, since resetting m_result here would clash with the
    // worker writing it.
    if (isRunning())
        return;
    m_result = {};
    m_journalError.clear();
    m_stop = false;
    // A copy, so the worker keeps the period it was started with even if the clerk changes the
    // selection meanwhile.
    const db::PeriodChoice selection = m_md.selection;
    if (!confirmChangedHours(selection)) {
        // No worker has started, so no finished signal will come: finish is called directly, with
        // a result marked as stopped.
        m_result = ExportResult::stoppedBeforeTheEnd();
        finish({});
        return;
    }
    m_firstDate = selection.firstDate;
    const bool dated = selection.firstDate.isValid() && selection.lastDate.isValid() &&
                       selection.firstDate <= selection.lastDate;
    // Both ends count: March 1 to March 14 is 13 days apart and gives a range of 14. Without a
    // usable period the maximum is 1, because a range of 0 to 0 would turn the bar into a busy
    // indicator. The count is capped to fit the bar's int.
    m_progress->setRange(0, dated ? int(std::min<qint64>(selection.firstDate.daysTo(selection.lastDate) + 1,
                                                         std::numeric_limits<int>::max()))
                                  : 1);
    m_progress->setValue(0);
    m_progress->show();
    m_date->setText(dated
                        ? QStringLiteral("Date en cours : %1").arg(m_md.dateFormat().formatDate(m_firstDate))
                        : QString());
    m_date->show();
    m_path->setText(env.exportFolder ? QStringLiteral("Dossier : %1").arg(*env.exportFolder) : QString());
    m_summary->setText(QStringLiteral("Exportation en cours…"));
    m_button->setText(QStringLiteral("Arrêt&er"));
    m_button->setEnabled(true);
    const PayrollFormat format = m_format;
    // Everything in this function runs on the worker thread with the worker's own database
    // connection, so it must not touch a widget directly. The format, selection and environment
    // are captured by value because this call returns while the worker is still using them.
    work().start(m_md.database().folder(), [this, selection, format, env](db::Database& db) {
        m_result = runPayrollExport(format, db, selection, env, [this](const ExportProgress& where) {
            // The report is copied into the queued call, since the reference may no longer be
            // valid when the window gets to it.
            QMetaObject::invokeMethod(
                this, [this, where] { showProgress(where); }, Qt::QueuedConnection);
            if (m_hook)
                m_hook(where);
            // The stop request takes effect at the export's next report, not at once.
            return !m_stop;
        });
        // Once the files are in place, on the worker's own connection.
        const ExportResult& r = m_result;
        // The journal needs one checksum for each file. A Sage table cut short by a refused row
        // has both, so it is recorded too, with the number of rows really written.
        if (r.stopped || r.files.isEmpty() || r.checksums.size() != r.files.size())
            return;
        tables::Journal journal(db);
        const tables::ExportRecord record{payrollFormatName(format),
                                          selection.branch,
                                          selection.firstDate,
                                          selection.lastDate,
                                          r.rows,
                                          r.files,
                                          r.checksums};
        // Kept apart from m_result: the files are already in place, so a journal failure doesn't
        // make the export itself a failed one.
        if (db::DbError e = tables::recordExport(db, journal, record))
            m_journalError = e.message;
    });
}

// A journal that can't be read counts as a refusal, so hours are not exported again without the
// clerk having been asked.
bool TFormExport::confirmChangedHours(const db::PeriodChoice& selection) {
    tables::ChangesSinceExport changes;
    if (db::DbError e = tables::changesSinceExport(m_md.database(), selection.branch, selection.firstDate,
                                                   selection.lastDate, &changes)) {
        showFailure(e.message, {});
        return false;
    }
    if (!changes.any())
        return true;
    return ui::prompts().question(
        this, caption(m_format),
        tables::changesSinceExportText(changes, m_md.dateFormat()) + QStringLiteral("\nExporter quand même ?"));
}

void TFormExport::showProgress(const ExportProgress& where) {
    // The writing report carries no work date to measure, so the bar goes straight to its end.
    if (where.phase == ExportProgress::Phase::Writing) {
        m_progress->setValue(m_progress->maximum());
        m_date->setText(QStringLiteral("Écriture du fichier…"));
        return;
    }
    // Counts days from the start of the period, the first one included: for a period from March 1,
    // a report for March 5 gives 4 + 1 = 5. Clamping keeps a date outside the period within the
    // bar.
    m_progress->setValue(
        int(std::clamp<qint64>(m_firstDate.daysTo(where.date) + 1, 0, m_progress->maximum())));
    m_date->setText(QStringLiteral("Date en cours : %1 (%2 journées lues)")
                        .arg(m_md.dateFormat().formatDate(where.date))
                        .arg(where.punchDaysRead));
}

// The window keeps the error with its explanation, while the box shows the error alone.
void TFormExport::showFailure(const QString& error, const QString& explanation) {
    m_summary->setText(explanation.isEmpty() ? error : error + QLatin1Char('\n') + explanation);
    ui::showError(this, error);
}

// Called by the worker's finished signal, or by ExportData when the export was declined. Each way
// out calls endStep once, with an empty text when the export went through whole. The cases go from
// least to most done: database not opened, stopped, failed without a file, then files written.
void TFormExport::finish(const QString& openError) {
    m_progress->hide();
    m_date->hide();
    m_button->setText(QStringLiteral("&Fermer"));
    m_button->setEnabled(true);
    m_button->setFocus();
    if (!openError.isEmpty()) {
        showFailure(openError, {});
        endStep(openError);
        return;
    }
    const ExportResult& r = m_result;
    if (r.stopped) {
        // The clerk's own choice: said in the window, without an error box.
        m_summary->setText(QStringLiteral("Exportation arrêtée.\n") + r.error);
        endStep(r.error);
        return;
    }
    // An error alone doesn't mean that nothing was written: with files in the result, it is a
    // partly filled table, handled further down with its row count.
    if (!r.ok() && r.files.isEmpty()) {
        QString explanation;
        if (r.error == kPathErrorText)
            explanation = QStringLiteral(
                              "L'alias « %1 » n'existe pas ou ne désigne aucun dossier : "
                              "rien n'a été écrit.")
                              .arg(kExportAlias);
        else if (r.error == kCreateErrorText)
            explanation = QStringLiteral("Fichier : %1\nRien n'a été écrit.").arg(r.detail);
        else if (!r.detail.isEmpty())
            explanation = r.detail;
        showFailure(r.error, explanation);
        endStep(r.error);
        return;
    }
    QStringList lines;
    for (const QString& file : r.files)
        lines << QStringLiteral("Fichier : %1").arg(file);
    m_path->setText(lines.join(QLatin1Char('\n')));
    QStringList summary = r.summary;
    // Sage's own summary already states its number of rows.
    if (m_format != PayrollFormat::Sage)
        summary << QStringLiteral("%1 lignes écrites").arg(r.rows);
    if (!r.ok()) {
        // The table refused a row: the rows before it stay written.
        summary << QStringLiteral("L'exportation s'est arrêtée : %1 (%2)").arg(r.error, r.detail);
        ui::showError(this, r.error);
    }
    if (!m_journalError.isEmpty()) {
        summary << QStringLiteral(
                       "Les fichiers sont écrits, mais le journal n'a pu enregistrer l'exportation : %1")
                       .arg(m_journalError);
        ui::showError(this, summary.last());
    }
    m_summary->setText(summary.join(QLatin1Char('\n')));
    // The button exists only in the Sage window, and an empty table gives it nothing to show.
    if (m_view)
        m_view->setVisible(r.rows > 0);
    // A partial or empty export must not lead to closing: its dates would be locked with hours
    // still to export. The question comes before endStep, so the step ends only once the clerk has
    // answered.
    if (r.ok() && r.rows > 0)
        offerClosing(r.files);
    endStep(r.ok() ? QString() : r.error);
}

// Failures here only add a line under the summary; the export has already succeeded and its result
// stays as it is.
void TFormExport::offerClosing(const QStringList& files) {
    const db::PeriodChoice& p = m_md.selection;
    if (!p.firstDate.isValid() || !p.lastDate.isValid() || p.firstDate > p.lastDate)
        return;
    tables::ClosedDates closed;
    if (db::DbError e = closed.load(m_md.database(), p.branch, p.firstDate, p.lastDate)) {
        m_summary->setText(m_summary->text() + QLatin1Char('\n') + e.message);
        return;
    }
    // Compares the number of closed dates with the days of the period, both ends included. For
    // March 1 to 14, 14 closed dates end here, while 13 still bring the question.
    if (closed.all().size() == p.firstDate.daysTo(p.lastDate) + 1)
        return;  // closed already: nothing to offer
    const db::DateFormat& df = m_md.dateFormat();
    const QString period =
        QStringLiteral("du %1 au %2").arg(df.formatDate(p.firstDate), df.formatDate(p.lastDate));
    if (!ui::prompts().question(
            this, QStringLiteral("Clôturer la période"),
            QStringLiteral("Les heures de la succursale %1 %2 ont été exportées. Clôturer cette "
                           "période, pour que ses journées ne soient plus modifiées ?")
                .arg(p.branch)
                .arg(period)))
        return;
    tables::Journal journal(m_md.database());
    tables::PeriodClosing closing(m_md.database(), journal);
    int done = 0;
    // The reason kept with the closing names the export and its files, which ties the closed dates
    // to what was sent.
    const QString reason =
        QStringLiteral("exportation %1 : %2").arg(caption(m_format), files.join(QStringLiteral(", ")));
    if (db::DbError e = closing.close(p.branch, p.firstDate, p.lastDate, reason, &done)) {
        m_summary->setText(m_summary->text() + QLatin1Char('\n') + e.message);
        ui::showError(this, e.message);
        return;
    }
    m_summary->setText(m_summary->text() + QLatin1Char('\n') +
                       QStringLiteral("%1 dates clôturées %2.").arg(done).arg(period));
}

// Reads the table again from disk, so the grid shows what the file holds now rather than what the
// export remembers writing.
void TFormExport::Button1Click() {
    if (!m_grid || m_result.files.isEmpty())
        return;
    QList<db::PayrollHandoverRow> rows;
    if (db::DbError e = db::DbaseFile::read(m_result.files.first(), &rows)) {
        ui::showError(this, e.message);
        return;
    }
    // The order must match that of the cells built for each row below.
    const QStringList columns = {QStringLiteral("SUCCU01"), QStringLiteral("DATEP01"),
                                 QStringLiteral("JOURP01"), QStringLiteral("NOEMP01"),
                                 QStringLiteral("NBHRS01"), QStringLiteral("HRFDS01")};
    // Drops the cells and headings of an earlier viewing before the new size is set.
    m_grid->clear();
    m_grid->setColumnCount(int(columns.size()));
    m_grid->setHorizontalHeaderLabels(columns);
    m_grid->setRowCount(int(rows.size()));
    const QLocale locale;
    for (int i = 0; i < rows.size(); ++i) {
        const db::PayrollHandoverRow& row = rows.at(i);
        // The employee number is stored as a double and is converted so that it shows as a whole
        // number; hours use the clerk's decimal separator and two places.
        const QString cells[] = {
            QString::number(row.SUCCU01),         m_md.dateFormat().formatDate(row.DATEP01),
            QString::number(row.JOURP01),         QString::number(qint64(row.NOEMP01)),
            locale.toString(row.NBHRS01, 'f', 2), QString::number(row.HRFDS01)};
        for (int c = 0; c < 6; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // Column 1 is the date, the only one left-aligned; the others are numbers.
            if (c != 1)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The grid takes ownership of the item.
            m_grid->setItem(i, c, item);
        }
    }
    m_grid->show();
    m_grid->setFocus();
}

}  // namespace chronodex::exporting
