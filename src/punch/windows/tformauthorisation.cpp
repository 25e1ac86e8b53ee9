/*
 * Shows and steers one run of the authorisation pass while it works on another thread. Calculate
 * copies the period selection and starts the worker, which reports through calls queued to the
 * window's thread and polls m_stop for a stop request. The worker leaves its figures in m_outcome;
 * finish then reads them, fills the counters and tells the step how the run ended. The window
 * offers one button, which stops a run in progress and closes the window once it is over.
 */
#include "tformauthorisation.h"

#include <QFormLayout>
#include <QLabel>
#include <QMdiArea>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "core/masterdata.h"
#include "punch/authorisation.h"
#include "ui/prompts.h"

namespace chronodex::punch {

TFormAuthorisation::TFormAuthorisation(core::TMasterData& md, QWidget* parent)
    : ProcedureWindow(parent), m_md(md) {
    setWindowTitle(QStringLiteral("Autorisations"));
    m_read = new QLabel(QStringLiteral("0"), this);
    m_applied = new QLabel(QStringLiteral("0"), this);
    m_rejected = new QLabel(QStringLiteral("0"), this);
    m_outside = new QLabel(QStringLiteral("0"), this);
    m_result = new QLabel(this);
    m_result->setWordWrap(true);
    m_progress = new QProgressBar(this);
    m_progress->setFormat(QStringLiteral("%v / %m transactions"));
    m_button = new QPushButton(QStringLiteral("Arrêt&er"), this);
    m_button->setEnabled(false);

    auto* counters = new QFormLayout;
    counters->addRow(QStringLiteral("Transactions des superviseurs lues :"), m_read);
    counters->addRow(QStringLiteral("Transactions appliquées :"), m_applied);
    counters->addRow(QStringLiteral("Transactions rejetées (marquées « E ») :"), m_rejected);
    counters->addRow(QStringLiteral("Transactions d'un jour hors de la période :"), m_outside);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(counters);
    layout->addWidget(m_progress);
    layout->addWidget(m_result);
    layout->addStretch();
    layout->addWidget(m_button, 0, Qt::AlignRight);
    setFocusProxy(m_button);
    setMinimumWidth(520);
    connect(m_button, &QPushButton::clicked, this, &TFormAuthorisation::ButtonClick);
    // Escape stops the work, then closes the window, as the button does.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Limits Escape to when the focus is in this window or its children, so that it does not act
    // on the other windows of the frame.
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &TFormAuthorisation::ButtonClick);
    connect(&work(), &core::BackgroundWork::finished, this, &TFormAuthorisation::finish);
}

TFormAuthorisation::~TFormAuthorisation() {
    // The worker's lambda uses m_stop and m_outcome, so the run must end while they still exist.
    // It can't be left to the base destructor: by then requestStop would no longer reach this
    // class.
    stopAndWait();
}

TFormAuthorisation* TFormAuthorisation::open(core::TMasterData& md, QMdiArea* frame, core::StepDone done) {
    auto* window = new TFormAuthorisation(md);
    // Set before Calculate starts the work, so that the callback is in place however soon the run
    // ends.
    window->setStepDone(std::move(done));
    showInFrame(window, frame);
    window->Calculate();
    return window;
}

void TFormAuthorisation::Calculate() {
    if (isRunning())
        return;
    // Cleared before the start; a stop left over from an earlier run would end this one at its
    // first progress report.
    m_stop = false;
    m_outcome = {};
    m_progress->setRange(0, 0);  // busy until the transactions are counted
    m_result->clear();
    m_button->setText(QStringLiteral("Arrêt&er"));
    m_button->setEnabled(true);
    // Copied here, on the window's thread, so that a later change of the selection can't reach a
    // run in progress.
    const db::PeriodChoice period = m_md.selection;
    work().start(m_md.database().folder(), [this, period](db::Database& db) {
        Authorisation pass(db);
        pass.setPeriod(period);
        pass.setProgress([this](int done, int total) {
            // Widgets may be touched only on the window's thread, so the worker queues the update
            // there instead of calling showProgress itself.
            QMetaObject::invokeMethod(
                this, [this, done, total] { showProgress(done, total); }, Qt::QueuedConnection);
            // False asks the pass to stop; m_stop is atomic because the window's thread sets it
            // while the worker reads it.
            return !m_stop;
        });
        Outcome outcome;
        outcome.ok = pass.Calculate();
        outcome.cancelled = pass.cancelled();
        outcome.wanted = pass.wanted();
        outcome.error = pass.lastError();
        outcome.read = pass.recordsRead();
        outcome.applied = pass.applied();
        outcome.rejected = pass.rejected();
        outcome.outside = pass.outsidePeriod();
        outcome.leftClosed = int(pass.datesLeftClosed().size());
        m_outcome = outcome;
    });
}

void TFormAuthorisation::showProgress(int done, int total) {
    // A total of 0 gives the range 0 to 1, because Qt draws the range 0 to 0 as a busy bar.
    m_progress->setRange(0, std::max(total, 1));
    m_progress->setValue(done);
    m_read->setText(QString::number(done));
}

void TFormAuthorisation::finish(const QString& openError) {
    m_button->setText(QStringLiteral("&Fermer"));
    m_button->setEnabled(true);
    m_button->setFocus();
    const Outcome& o = m_outcome;
    // The pass did not run, so m_outcome holds just its defaults and the counters are left alone.
    if (!openError.isEmpty()) {
        m_progress->setRange(0, 1);
        m_result->setText(
            QStringLiteral("Le passage des autorisations n'a pu commencer : %1").arg(openError));
        ui::showError(this, openError);
        endStep(openError);
        return;
    }
    m_read->setText(QString::number(o.read));
    m_applied->setText(QString::number(o.applied));
    m_rejected->setText(QString::number(o.rejected));
    m_outside->setText(QString::number(o.outside));
    // Still 0 when no progress was shown during the run: the busy bar is ended here.
    if (m_progress->maximum() == 0)
        m_progress->setRange(0, 1);
    if (o.ok) {
        m_progress->setValue(m_progress->maximum());
        const QString left = tables::ClosedDates::untouchedText(o.leftClosed);
        // A run can succeed without doing anything: when the pass was not wanted, the text says
        // that nothing was changed. A second line follows only if closed dates were left.
        m_result->setText((o.wanted ? QStringLiteral("Passage des autorisations terminé.")
                                    : QStringLiteral("Le premier modèle de la succursale %1 ne demande pas "
                                                     "le passage des autorisations : rien n'a été changé.")
                                          .arg(m_md.selection.branch)) +
                          (left.isEmpty() ? QString() : QStringLiteral("\n%1.").arg(left)));
        // An empty text tells the step that the run succeeded; the other endings pass their
        // message.
        endStep({});
    } else if (o.cancelled) {
        const QString text = QStringLiteral(
                                 "Passage des autorisations arrêté : %1 transactions traitées restent "
                                 "appliquées, les suivantes n'ont pas été traitées.")
                                 .arg(o.read);
        m_result->setText(text);
        endStep(text);
    } else {
        // The transaction that failed is counted in o.read but not in the message: 8 read gives 7
        // still applied, and 0 read stays 0.
        m_result->setText(QStringLiteral("Le passage des autorisations s'est arrêté sur une erreur :\n%1\n"
                                         "Les %2 transactions traitées avant restent appliquées.")
                              .arg(o.error)
                              .arg(o.read > 0 ? o.read - 1 : 0));
        ui::showError(this, o.error);
        endStep(o.error);
    }
}

void TFormAuthorisation::ButtonClick() {
    stopOrClose(m_button);
}

}  // namespace chronodex::punch
