#include "commandsequences.h"

#include "core/masterdata.h"
#include "db/table.h"

namespace chronodex::core {

namespace {

const QString kOriginalHours = QStringLiteral("Heures originales");

// The host's hourglass for a scope: off again however the scope ends.
class BusyScope {
public:
    explicit BusyScope(CommandHost& host) : m_host(host) { m_host.setBusy(true); }
    ~BusyScope() { m_host.setBusy(false); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    CommandHost& m_host;
};

}  // namespace

db::DbError CommandSequences::writeSystem(const QString& field, const db::Value& value) {
    db::Table& system = m_md.TblSystem();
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
    if (!e)
        e = models.first();
    *error = e;
    return !e && models.hasRecord() && models.value(QStringLiteral("CAuthorisation")).toBool();
}

void CommandSequences::automaticRun() {
    if (!m_host.askPeriod(PeriodParts::all()))
        return;
    if (db::DbError e = writeSystem(QStringLiteral("Sys_counter"), 1)) {
        m_host.showError(e.message);
        return;
    }
    m_md.selection.title = kOriginalHours;
    m_host.openWindow(QStringLiteral("TFormWinPoll"));
    {
        BusyScope busy(m_host);
        m_host.openWindow(QStringLiteral("TFormConvertToPunch"));
    }
    m_host.openWindow(QStringLiteral("TReptDaily"));
    db::DbError e;
    if (branchWantsAuthorisation(m_md.selection.branch, &e)) {
        m_host.openWindow(QStringLiteral("TFormAuthorisation"));
        m_host.openWindow(QStringLiteral("TReptAuthorisation"));
    } else if (e) {
        m_host.showError(e.message);
    }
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

void CommandSequences::recalculate() {
    if (!m_host.askPeriod(PeriodParts::ranges(false)) || !m_host.askOverwrite())
        return;
    BusyScope busy(m_host);
    m_host.openWindow(QStringLiteral("TFormConvertToPunch"));
}

void CommandSequences::reauthorise() {
    if (!m_host.askPeriod(PeriodParts::branchDates(false)) || !m_host.askOverwrite())
        return;
    BusyScope busy(m_host);
    m_host.openWindow(QStringLiteral("TFormAuthorisation"));
}

void CommandSequences::dailyReport(const QString& title) {
    if (!m_host.askPeriod(PeriodParts::ranges(true)))
        return;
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
    BusyScope busy(m_host);
    if (!exportKind.isEmpty())
        m_md.ExportKind = exportKind;
    m_host.openWindow(windowClass);
}

void CommandSequences::periodThenOpen(const PeriodParts& parts, const QString& windowClass) {
    if (m_host.askPeriod(parts))
        m_host.openWindow(windowClass);
}

}  // namespace chronodex::core
