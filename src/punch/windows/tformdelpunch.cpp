/*
 * Deletes the punch records of the selected period on a background worker, once the warning has
 * been accepted. Button1Click turns the window from a question into a progress display and hands
 * the worker its own copy of the period. The worker reports each date through queued calls to
 * showProgress and leaves its result in m_outcome; finish then turns that result into text and
 * ends the step. m_stop is atomic because the window sets it while the worker reads it, whereas
 * m_outcome needs no lock, being read after the run has ended.
 */
#include "tformdelpunch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

#include "core/masterdata.h"
#include "punch/deletepunch.h"
#include "ui/prompts.h"

namespace chronodex::punch {

// Builds both faces of the window at once: the question with its two buttons, and the run with its
// date, bar, result and closing button, hidden until Button1Click shows them. The other methods
// then only show, hide and relabel.
TFormDelPunch::TFormDelPunch(core::TMasterData& md, QWidget* parent) : ProcedureWindow(parent), m_md(md) {
    setWindowTitle(QStringLiteral("Supprimer données"));
    m_warning = new QLabel(QStringLiteral("Si vous continuer, des données seront purger"), this);
    QFont bold = m_warning->font();
    bold.setBold(true);
    m_warning->setFont(bold);
    // The warning says what will go: the branch and the dates chosen in the period dialog.
    auto* scope = new QLabel(DeletePunch::scopeText(m_md.selection, m_md.dateFormat()), this);
    scope->setObjectName(QStringLiteral("scope"));
    scope->setWordWrap(true);
    m_result = new QLabel(this);
    m_result->setWordWrap(true);
    m_result->hide();
    m_progress = new QProgressBar(this);
    m_progress->setFormat(QStringLiteral("%v / %m jours"));
    m_progress->hide();
    m_date = new QLabel(this);
    m_date->hide();
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_close = new QPushButton(QStringLiteral("OK"), this);
    m_close->hide();
    // Enter alone never purges a period: Cancel is the default, OK takes a deliberate choice.
    m_cancel->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_warning);
    layout->addWidget(scope);
    layout->addWidget(m_date);
    layout->addWidget(m_progress);
    layout->addWidget(m_result);
    layout->addStretch();
    layout->addLayout(buttons);
    setFocusProxy(m_cancel);
    setMinimumWidth(380);
    connect(m_ok, &QPushButton::clicked, this, &TFormDelPunch::Button1Click);
    connect(m_cancel, &QPushButton::clicked, this, &TFormDelPunch::Button2Click);
    connect(m_close, &QPushButton::clicked, this, &TFormDelPunch::Button3Click);
    // Escape cancels before the run, stops a running deletion as "Arrêter" does, and closes the
    // window once it has ended.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, [this] {
        // Button1Click hides Cancel when a run starts, so its hidden flag tells the two phases
        // apart. isHidden looks at that explicit flag and does not depend on whether the window
        // itself is on screen.
        if (m_cancel->isHidden())
            Button3Click();
        else
            Button2Click();
    });
    connect(&work(), &core::BackgroundWork::finished, this, &TFormDelPunch::finish);
}

// The wait is needed because the worker's lambdas use m_stop, m_afterDate and m_outcome of this
// object, which must outlive them.
TFormDelPunch::~TFormDelPunch() {
    // Stops after the date under way: what is committed stays, the rest is untouched.
    stopAndWait();
}

QString TFormDelPunch::dateText(const QDate& date) const {
    return m_md.dateFormat().formatDate(date);
}

TFormDelPunch* TFormDelPunch::open(core::TMasterData& md, QMdiArea* frame, core::StepDone done) {
    auto* window = new TFormDelPunch(md);
    window->setStepDone(std::move(done));
    showInFrame(window, frame);
    return window;
}

// A second click during a run does nothing. Otherwise the state of an earlier run is cleared
// before the worker starts, above all m_stop, which would end the new run at its first date if it
// were still set.
void TFormDelPunch::Button1Click() {
    if (isRunning())
        return;
    const db::PeriodChoice period = m_md.selection;
    m_ok->hide();
    m_cancel->hide();
    m_stop = false;
    m_dates.clear();
    m_outcome = {};
    m_firstDate = period.firstDate;
    const bool dated =
        period.firstDate.isValid() && period.lastDate.isValid() && period.firstDate <= period.lastDate;
    // One unit per day, both ends included: the 1st to the 7th is 6 days apart and gives a range
    // of 7. The count is 64-bit and is capped to what the bar's int can hold; a period without two
    // ordered, valid dates gets a single unit.
    m_progress->setRange(0, dated ? int(std::min<qint64>(period.firstDate.daysTo(period.lastDate) + 1,
                                                         std::numeric_limits<int>::max()))
                                  : 1);
    m_progress->setValue(0);
    m_progress->show();
    m_date->setText(dated ? QStringLiteral("Date en cours : %1").arg(dateText(period.firstDate)) : QString());
    m_date->show();
    m_result->setText(QStringLiteral("Suppression en cours…"));
    m_result->show();
    m_close->setText(QStringLiteral("Arrêt&er"));
    m_close->setEnabled(true);
    m_close->show();
    m_close->setFocus();
    // The period is captured by value, so the run keeps the dates it started with even if the
    // selection changes meanwhile.
    work().start(m_md.database().folder(), [this, period](db::Database& db) {
        DeletePunch deletion(db);
        deletion.setPeriod(period);
        int punchDays = 0;
        deletion.setProgress([this, &punchDays](const QDate& date, int ofDate) {
            punchDays += ofDate;
            // This runs on the worker thread, and widgets may be touched on the window's thread
            // only, so the update is queued there. The running total is copied into the call
            // because the local it comes from goes on changing.
            QMetaObject::invokeMethod(
                this, [this, date, punchDays] { showProgress(date, punchDays); }, Qt::QueuedConnection);
            if (m_afterDate)
                m_afterDate(date);
            // The stop request is answered here, after a date has been reported, so it takes
            // effect between dates and not inside one.
            return !m_stop;
        });
        Outcome outcome;
        outcome.ok = deletion.run();
        outcome.cancelled = deletion.cancelled();
        outcome.error = deletion.lastError();
        outcome.resultText = deletion.resultText();
        outcome.dates = deletion.datesDeleted();
        m_outcome = outcome;
    });
}

void TFormDelPunch::showProgress(const QDate& date, int punchDays) {
    // Counts days from the start of the period: with a period from the 1st to the 7th, the 3rd
    // gives 2 + 1 = 3 of 7. The cap keeps the value within the range set by Button1Click.
    m_progress->setValue(int(std::min<qint64>(m_firstDate.daysTo(date) + 1, m_progress->maximum())));
    m_date->setText(QStringLiteral("Date en cours : %1").arg(dateText(date)));
    m_result->setText(QStringLiteral("Suppression en cours… %1 poinçons supprimés").arg(punchDays));
}

// Names the first and last date with their number, from m_dates, so finish must fill that list
// before calling it.
QString TFormDelPunch::deletedSentence() const {
    if (m_dates.isEmpty())
        return QStringLiteral("Aucune date n'a été supprimée.");
    if (m_dates.size() == 1)
        return QStringLiteral("Date supprimée : le %1.").arg(dateText(m_dates.first()));
    return QStringLiteral("Dates supprimées : du %1 au %2 (%3 dates).")
        .arg(dateText(m_dates.first()), dateText(m_dates.last()))
        .arg(m_dates.size());
}

// Ends the run in one of four ways: the work could not open, it succeeded, it was stopped, or it
// failed. Each way calls endStep once, with an empty text for success and a message otherwise.
void TFormDelPunch::finish(const QString& openError) {
    m_date->hide();
    m_close->setText(QStringLiteral("OK"));
    m_close->setEnabled(true);
    m_close->setFocus();
    // On this path m_outcome still holds the blank value given by Button1Click, so it is not
    // consulted.
    if (!openError.isEmpty()) {
        m_progress->hide();
        m_result->setText(QStringLiteral("Rien n'a été supprimé :\n%1").arg(openError));
        ui::showError(this, openError);
        endStep(openError);
        return;
    }
    const Outcome& o = m_outcome;
    m_dates = o.dates;
    if (o.ok) {
        m_progress->setValue(m_progress->maximum());
        m_result->setText(o.resultText);
        endStep({});
        return;
    }
    // Only whole dates went: each was deleted with its imported records in one commit.
    const QString rest =
        m_dates.isEmpty() ? QStringLiteral("Rien n'a été supprimé.")
                          : QStringLiteral("%1 %2\nLes dates suivantes de la période n'ont pas été touchées.")
                                .arg(o.resultText, deletedSentence());
    // A stop is tested before the general failure, since it also leaves ok false but calls for no
    // error box.
    if (o.cancelled) {
        m_result->setText(QStringLiteral("Suppression arrêtée. %1").arg(rest));
        endStep(QStringLiteral("La suppression a été arrêtée avant la fin. %1").arg(deletedSentence()));
        return;
    }
    m_result->setText(
        QStringLiteral("La suppression s'est arrêtée sur une erreur :\n%1\n%2").arg(o.error, rest));
    ui::showError(this, o.error);
    endStep(o.error);
}

// The step hears of the cancellation before the window closes.
void TFormDelPunch::Button2Click() {
    endStep(QStringLiteral("La suppression a été annulée."));
    closeWindow();
}

void TFormDelPunch::Button3Click() {
    stopOrClose(m_close);
}

// In the frame the widget sits inside a QMdiSubWindow, and that wrapper is what has to close; a
// window shown on its own closes itself.
void TFormDelPunch::closeWindow() {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

}  // namespace chronodex::punch
