/*
 * Carries out the menu commands as short chains: the period dialog, a value handed over through
 * the system record or the shared data module, then the window. A cancelled dialog or a failed
 * write ends the chain before a window opens. The automatic run is handed to a StepSequence, to
 * which this object keeps only a weak reference. The conversion and authorisation passes hold the
 * hourglass until the window calls back, whereas an export drops it once the window has been
 * opened.
 */
#include "commandsequences.h"

#include "core/masterdata.h"
#include "core/stepsequence.h"
#include "db/table.h"

namespace chronodex::core {

namespace {

const QString kOriginalHours = QStringLiteral("Heures originales");

// The host's hourglass for a scope: off again however the scope ends.
class BusyScope {
public:
    explicit BusyScope(CommandHost& host) : m_host(host) { m_host.setBusy(true); }
    ~BusyScope() { m_host.setBusy(false); }
    // A copy would switch the hourglass off a second time and break the pairing that CommandHost
    // asks for.
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    CommandHost& m_host;
};

}  // namespace

db::DbError CommandSequences::writeSystem(const QString& field, const db::Value& value) {
    db::Table& system = m_md.TblSystem();
    // Each step runs only while there is no error, so the caller gets the first one; any failure,
    // even of the edit itself, ends in cancel.
    db::DbError e = system.edit();
    if (!e)
        e = system.setValue(field, value);
    if (!e)
        e = system.post();
    if (e)
        system.cancel();
    return e;
}

bool CommandSequences::branchWantsAuthorisation(int branch, db::DbError* error) {
    db::Table models(m_md.database(), QStringLiteral("Model.DB"));
    db::DbError e = models.open();
    if (!e)
        e = models.setFilter(db::Condition::eq(QStringLiteral("Num_succ"), branch));
    // Only the first record left by the filter counts; a branch without a model gives false and no
    // error.
    if (!e)
        e = models.first();
    *error = e;
    return !e && models.hasRecord() && models.value(QStringLiteral("CAuthorisation")).toBool();
}

CommandSequences::~CommandSequences() = default;

bool CommandSequences::automaticRunActive() const {
    // The run may be gone already: an expired reference locks to null and counts as not active.
    const auto run = m_automaticRun.lock();
    return run && run->running();
}

void CommandSequences::automaticRun() {
    // Tested before the dialog, so that a refused second run does not rewrite Sys_counter under
    // the first.
    if (automaticRunActive()) {
        m_host.showError(
            QStringLiteral("Un traitement automatique est déjà en cours : attendez qu'il se termine."));
        return;
    }
    if (!m_host.askPeriod(PeriodParts::all()))
        return;
    if (db::DbError e = writeSystem(QStringLiteral("Sys_counter"), 1)) {
        m_host.showError(e.message);
        return;
    }
    m_md.selection.title = kOriginalHours;
    // Read after the dialog and captured by value, so both authorisation steps test this run's
    // branch even if the selection changes meanwhile.
    const int branch = m_md.selection.branch;
    SequenceStep authorise{QStringLiteral("Autorisations"), QStringLiteral("TFormAuthorisation"), false,
                           false, [this, branch](QString* error) {
                               db::DbError e;
                               const bool wanted = branchWantsAuthorisation(branch, &e);
                               if (e)
                                   *error = e.message;
                               return wanted;
                           }};
    SequenceStep authReport{QStringLiteral("Rapport des autorisations"), QStringLiteral("TReptAuthorisation"),
                            false, true, authorise.wanted};
    auto run = std::make_shared<StepSequence>(
        m_host, QStringLiteral("Le traitement automatique"),
        QList<SequenceStep>{
            {QStringLiteral("Collecte des poinçons"), QStringLiteral("TFormWinPoll"), false, true, {}},
            {QStringLiteral("Conversion des poinçons"),
             QStringLiteral("TFormConvertToPunch"),
             true,
             false,
             {}},
            {QStringLiteral("Rapport des heures originales"), QStringLiteral("TReptDaily"), false, false, {}},
            authorise,
            authReport,
        });
    // Stored before start, so that automaticRunActive already finds the run while its first step
    // is being launched.
    m_automaticRun = run;
    run->start();
}

void CommandSequences::poll(int sysCounter) {
    if (!m_host.askPeriod(PeriodParts::branchAndModel()))
        return;
    if (db::DbError e = writeSystem(QStringLiteral("Sys_counter"), sysCounter)) {
        m_host.showError(e.message);
        return;
    }
    m_host.openWindow(QStringLiteral("TFormWinPoll"));
}

void CommandSequences::runBusy(const QString& windowClass) {
    m_host.setBusy(true);
    // The host, not these sequences, is called back: the window may end its work after a
    // caller's sequences object is gone.
    m_host.runStep(windowClass, [&host = m_host](const QString& failure) {
        // Reached on failure as well as success, which closes the pair opened by setBusy(true).
        host.setBusy(false);
        Q_UNUSED(failure);  // the window itself has said what stopped it
    });
}

void CommandSequences::recalculate() {
    if (!m_host.askPeriod(PeriodParts::ranges(false)) || !m_host.askOverwrite())
        return;
    runBusy(QStringLiteral("TFormConvertToPunch"));
}

void CommandSequences::reauthorise() {
    if (!m_host.askPeriod(PeriodParts::branchDates(false)) || !m_host.askOverwrite())
        return;
    runBusy(QStringLiteral("TFormAuthorisation"));
}

void CommandSequences::dailyReport(const QString& title) {
    if (!m_host.askPeriod(PeriodParts::ranges(true)))
        return;
    // Set only after OK: a cancelled dialog leaves the earlier title in place.
    m_md.selection.title = title;
    m_host.openWindow(QStringLiteral("TReptDaily"));
}

void CommandSequences::titledReport(const QString& typeRap, const QString& windowClass) {
    if (!m_host.askPeriod(PeriodParts::ranges(true)))
        return;
    if (db::DbError e = writeSystem(QStringLiteral("Type_rap"), typeRap)) {
        m_host.showError(e.message);
        return;
    }
    m_host.openWindow(windowClass);
}

void CommandSequences::exportCommand(const QString& windowClass, bool preview, const QString& exportKind) {
    if (!m_host.askPeriod(PeriodParts::ranges(preview)))
        return;
    // Begins after the dialog, so the clerk answers it without the hourglass, and ends when
    // openWindow has returned.
    BusyScope busy(m_host);
    // Without a kind, the ExportKind set earlier stays in force.
    if (!exportKind.isEmpty())
        m_md.ExportKind = exportKind;
    m_host.openWindow(windowClass);
}

void CommandSequences::periodThenOpen(const PeriodParts& parts, const QString& windowClass) {
    if (m_host.askPeriod(parts))
        m_host.openWindow(windowClass);
}

}  // namespace chronodex::core
