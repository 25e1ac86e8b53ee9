/*
 * Runs the conversion of punches over the selected period on a worker thread and keeps an account
 * of the dates it has finished. Convert works out the range of dates and starts the worker; two
 * kinds of queued calls come back, showProgress within a date and dateDone once a date is
 * converted. m_first and the exclusive m_end bound the run, and m_through is the last date done,
 * from which the sentences and convertedDates are built. When the work ends, finish sets m_through
 * again from the worker's own count and reports success, stop or error to the step.
 */
#include "tformconverttopunch.h"

#include <QFormLayout>
#include <QLabel>
#include <QMdiArea>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "core/masterdata.h"
#include "punch/converttopunch.h"
#include "ui/prompts.h"

namespace chronodex::punch {

namespace {

// Progress is posted to the window at each new date and every so many punch days, not at every
// one: the window only needs to follow, not to slow the work down.
constexpr int kDaysBetweenUpdates = 50;

}  // namespace

TFormConvertToPunch::TFormConvertToPunch(core::TMasterData& md, QWidget* parent)
    : ProcedureWindow(parent), m_md(md) {
    setWindowTitle(QStringLiteral("Convertir poinçons"));
    m_processed = new QLabel(QStringLiteral("0"), this);
    m_rejected = new QLabel(QStringLiteral("0"), this);
    m_date = new QLabel(this);
    m_result = new QLabel(this);
    m_result->setWordWrap(true);
    m_progress = new QProgressBar(this);
    m_progress->setFormat(QStringLiteral("%v / %m dates"));
    m_button = new QPushButton(QStringLiteral("Arrêt&er"), this);
    m_button->setEnabled(false);

    auto* counters = new QFormLayout;
    counters->addRow(QStringLiteral("Nombre de poinçons traités :"), m_processed);
    counters->addRow(QStringLiteral("Nombre de poinçons rejetés :"), m_rejected);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(counters);
    layout->addWidget(m_progress);
    layout->addWidget(m_date);
    layout->addWidget(m_result);
    layout->addStretch();
    layout->addWidget(m_button, 0, Qt::AlignRight);
    setFocusProxy(m_button);
    setMinimumWidth(520);
    connect(m_button, &QPushButton::clicked, this, &TFormConvertToPunch::ButtonClick);
    // Escape stops the work, then closes the window, as the button does.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &TFormConvertToPunch::ButtonClick);
    // The worker fills m_outcome before it ends, and finish reads it only after that, which is why
    // the member needs no lock.
    connect(&work(), &core::BackgroundWork::finished, this,
            [this](const QString& openError) { finish(m_outcome, openError); });
}

TFormConvertToPunch::~TFormConvertToPunch() {
    // The worker uses members of this class, so it must have ended before they are destroyed.
    stopAndWait();
}

TFormConvertToPunch* TFormConvertToPunch::open(core::TMasterData& md, QMdiArea* frame, core::StepDone done) {
    auto* window = new TFormConvertToPunch(md);
    window->setStepDone(std::move(done));
    showInFrame(window, frame);
    window->Convert();
    return window;
}

QString TFormConvertToPunch::dateText(const QDate& date) const {
    return m_md.dateFormat().formatDate(date);
}

void TFormConvertToPunch::Convert() {
    if (isRunning())
        return;
    const db::PeriodChoice period = m_md.selection;
    // A valid m_today takes the place of the system date. The value is fixed here once, so the
    // window and the conversion agree on it even if midnight passes during the run.
    const QDate today = m_today.isValid() ? m_today : QDate::currentDate();
    m_first = period.firstDate;
    // m_end is the first date not to convert: the day after the period or today, whichever comes
    // first. With a period from the 1st to the 14th and today the 10th, m_end is the 10th, the 9th
    // is the last date converted and total is 9. An invalid last date gives an empty range.
    m_end = period.lastDate.isValid() ? std::min(period.lastDate.addDays(1), today) : m_first;
    const int total = m_first.isValid() && m_first < m_end ? int(m_first.daysTo(m_end)) : 0;
    m_through = QDate();
    m_stop = false;
    m_outcome = {};
    // At least 1, because a range of 0 to 0 would show a busy bar when there is nothing to
    // convert.
    m_progress->setRange(0, std::max(total, 1));
    m_progress->setValue(0);
    m_result->clear();
    m_date->setText(total > 0 ? QStringLiteral("Date en cours : %1").arg(dateText(m_first)) : QString());
    m_button->setText(QStringLiteral("Arrêt&er"));
    m_button->setEnabled(true);

    work().start(m_md.database().folder(), [this, period, today](db::Database& db) {
        ConvertToPunch conversion(db);
        conversion.setPeriod(period);
        conversion.setToday(today);
        QDate shown;
        int sinceUpdate = 0;
        // The locals are captured by reference, which holds because Convert runs further down in
        // this same function, while they still exist.
        conversion.setProgress([this, &conversion, &shown, &sinceUpdate](const QDate& date, int) {
            // A new date is posted at once and restarts the count. With 120 calls for one date,
            // the 1st, 51st and 101st are posted.
            if (date != shown || ++sinceUpdate >= kDaysBetweenUpdates) {
                shown = date;
                sinceUpdate = 0;
                // The figures are copied into the queued call now, on the worker's thread. The
                // conversion lives on the worker's stack and may be gone when the window gets to
                // the call.
                QMetaObject::invokeMethod(
                    this,
                    [this, date, groups = conversion.groupsStarted(), rejected = conversion.rejected()] {
                        showProgress(date, groups, rejected);
                    },
                    Qt::QueuedConnection);
            }
            return !m_stop;
        });
        // Connected without a receiver, so the lambda runs directly on the worker's thread; the
        // widgets are again reached through a queued call.
        QObject::connect(&conversion, &ConvertToPunch::dateConverted, [this, &conversion](const QDate& date) {
            QMetaObject::invokeMethod(
                this,
                [this, date, groups = conversion.groupsStarted(), rejected = conversion.rejected()] {
                    dateDone(date, groups, rejected);
                },
                Qt::QueuedConnection);
            // Runs on the worker's thread and holds up the conversion until it returns, so the
            // callback must not touch widgets.
            if (m_afterDate)
                m_afterDate(date);
        });
        Outcome outcome;
        outcome.ok = conversion.Convert();
        // A failure after a stop was requested counts as a stop too, so finish does not present it
        // as an error.
        outcome.cancelled = conversion.cancelled() || (!outcome.ok && m_stop);
        outcome.error = conversion.lastError();
        outcome.groups = conversion.groupsStarted();
        outcome.rejected = conversion.rejected();
        outcome.dates = conversion.datesConverted();
        outcome.leftClosed = int(conversion.datesLeftClosed().size());
        m_outcome = outcome;
    });
}

void TFormConvertToPunch::showProgress(const QDate& date, int groups, int rejected) {
    m_processed->setText(QString::number(groups));
    m_rejected->setText(QString::number(rejected));
    m_date->setText(QStringLiteral("Date en cours : %1").arg(dateText(date)));
}

QList<QDate> TFormConvertToPunch::convertedDates() const {
    QList<QDate> dates;
    // Both ends are included. Until a date is done m_through is invalid and the list stays empty;
    // during a run it grows as dateDone moves m_through.
    for (QDate d = m_first; m_through.isValid() && d <= m_through; d = d.addDays(1))
        dates << d;
    return dates;
}

void TFormConvertToPunch::dateDone(const QDate& date, int groups, int rejected) {
    // The dates before it that the conversion passed over are converted as well.
    m_through = date;
    m_processed->setText(QString::number(groups));
    m_rejected->setText(QString::number(rejected));
    // The finished date counts as well: with a first date of the 1st, finishing the 3rd sets the
    // bar to 3.
    m_progress->setValue(int(m_first.daysTo(date) + 1));
    const QDate next = date.addDays(1);
    // After the last date, next equals m_end, which is not converted, so the label is left as it
    // is.
    if (next < m_end)
        m_date->setText(QStringLiteral("Date en cours : %1").arg(dateText(next)));
}

QString TFormConvertToPunch::convertedSentence() const {
    if (!m_through.isValid())
        return QStringLiteral("Aucune date n'a été convertie.");
    if (m_through == m_first)
        return QStringLiteral("Date convertie : le %1.").arg(dateText(m_first));
    // From the 1st to the 9th daysTo gives 8, so 1 is added to announce 9 dates.
    return QStringLiteral("Dates converties : du %1 au %2 (%3 dates).")
        .arg(dateText(m_first), dateText(m_through))
        .arg(m_first.daysTo(m_through) + 1);
}

void TFormConvertToPunch::finish(const Outcome& outcome, const QString& openError) {
    m_button->setText(QStringLiteral("&Fermer"));
    m_button->setEnabled(true);
    // Before the next step's window opens, which must stay in front.
    m_button->setFocus();
    m_date->clear();
    // The conversion did not run: m_through is still invalid from Convert, and the counters are
    // not touched.
    if (!openError.isEmpty()) {
        m_result->setText(QStringLiteral("La conversion n'a pu commencer : %1").arg(openError));
        ui::showError(this, openError);
        endStep(openError);
        return;
    }
    m_processed->setText(QString::number(outcome.groups));
    m_rejected->setText(QString::number(outcome.rejected));
    // The conversion counts the dates it passed over too: they end where it stopped.
    m_through = outcome.dates > 0 ? m_first.addDays(outcome.dates - 1) : QDate();
    // The date that follows the converted ones, where a stop or an error left off: from the 1st
    // with 3 dates done, it is the 4th. The text of a successful run does not use it.
    const QDate interrupted = m_first.addDays(outcome.dates);
    if (outcome.ok) {
        m_progress->setValue(m_progress->maximum());
        const QString left = tables::ClosedDates::untouchedText(outcome.leftClosed);
        // The same test as for total in Convert: an empty range is a success too, but gets its own
        // sentence instead of an account of dates.
        m_result->setText((m_first.isValid() && m_first < m_end
                               ? QStringLiteral("Conversion terminée. %1").arg(convertedSentence())
                               : QStringLiteral("Aucune date à convertir : les dates à partir "
                                                "d'aujourd'hui ne sont jamais converties.")) +
                          (left.isEmpty() ? QString() : QStringLiteral("\n%1.").arg(left)));
        endStep({});
    } else if (outcome.cancelled) {
        m_result->setText(QStringLiteral("Conversion arrêtée. %1\nLa date du %2 est restée comme avant ; "
                                         "les dates suivantes n'ont pas été converties.")
                              .arg(convertedSentence(), dateText(interrupted)));
        // The step gets a text here as well, so a stopped conversion does not pass for a finished
        // one.
        endStep(QStringLiteral("La conversion a été arrêtée avant la fin. %1").arg(convertedSentence()));
    } else {
        m_result->setText(QStringLiteral("La conversion s'est arrêtée sur une erreur à la date du %1, "
                                         "restée comme avant :\n%2\n%3")
                              .arg(dateText(interrupted), outcome.error, convertedSentence()));
        ui::showError(this, outcome.error);
        endStep(outcome.error);
    }
}

QString TFormConvertToPunch::doneAccount(const QString&) const {
    // Gives the text that finish puts in the label. finish sets it before it calls endStep, so the
    // account is complete by the time the step ends.
    return m_result->text();
}

void TFormConvertToPunch::ButtonClick() {
    stopOrClose(m_button);
}

}  // namespace chronodex::punch
