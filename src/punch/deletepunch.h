#pragma once

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>
#include <algorithm>
#include <atomic>
#include <functional>

#include "db/database.h"
#include "db/dateformat.h"
#include "db/periodchoice.h"
#include "tables/journal.h"

namespace chronodex::punch {

// Purges a branch's period: every punch day and every imported record (punches and supervisors'
// transactions alike) whose work date lies from the first to the last date. Tardiness and
// department-hours records stay.
//
// The work goes one work date at a time, in date order, and a date is always deleted whole: its
// punch days and its imported records together. Dates are committed in batches of whole dates,
// so a run that stops (a stop request, an error, a killed process, a power cut) leaves the dates
// already committed deleted and every later date exactly as it was; nothing is ever half gone.
// A stop request is honoured at the next date boundary: the dates deleted so far are committed.
// A closed date keeps its punch days and imported records (datesLeftClosed()). The run has one
// journal entry, written with the first batch and brought up to date by each later one.
class DeletePunch : public QObject {
    Q_OBJECT
public:
    // A batch is committed once it holds at least this many deleted records: fewer commits keep
    // a large purge quick; a failure or a killed process rolls back at most one batch, whole.
    static constexpr int kDefaultBatchRecords = 100000;

    explicit DeletePunch(db::Database& db, QObject* parent = nullptr);

    void setPeriod(const db::PeriodChoice& period) { m_period = period; }
    void setBatchRecords(int records) { m_batchRecords = std::max(1, records); }

    // Called after each date's records are deleted, inside the batch's transaction, with the
    // number of its punch days. Returning false stops the run there: this date and the ones
    // before it are committed, the later ones stay untouched.
    using Progress = std::function<bool(const QDate& date, int punchDaysOfDate)>;
    void setProgress(Progress progress) { m_progress = std::move(progress); }
    // From any thread: stops at the next date boundary, as a progress call returning false does.
    void requestStop() { m_stop = true; }

    // DelPunch then DelImport, date by date. False when it stopped (a stop request or a data
    // engine error): lastError() tells why, and the counters are those of the committed dates.
    bool run();

    int punchDaysDeleted() const { return m_punchDays; }
    int importsDeleted() const { return m_imports; }
    // The dates whose records were deleted and committed, in order (dates without records are
    // not listed).
    const QList<QDate>& datesDeleted() const { return m_dates; }
    // The closed dates holding records that the run left as they were, in order.
    const QList<QDate>& datesLeftClosed() const { return m_leftClosed; }
    // Who the journal names; the process's user unless set.
    void setAuthor(const tables::JournalAuthor& author) { m_journal.setAuthor(author); }
    bool cancelled() const { return m_cancelled; }
    // "%d poinçons supprimés" with the number of punch days deleted.
    QString resultText() const;
    // What a run on `period` purges, for the warning before it: the branch and the dates.
    static QString scopeText(const db::PeriodChoice& period, const db::DateFormat& dates);
    const QString& lastError() const { return m_lastError; }

private:
    struct Batch {
        QList<QDate> dates;
        int punchDays = 0;
        int imports = 0;
    };
    db::DbError nextDate(const QDate& from, QDate* date);
    db::DbError DelPunch(const QDate& date, int* removed);
    db::DbError DelImport(const QDate& date, int* removed);
    void keep(const Batch& batch);

    db::Database& m_db;
    db::PeriodChoice m_period;
    int m_batchRecords = kDefaultBatchRecords;
    Progress m_progress;
    std::atomic_bool m_stop{false};
    bool m_cancelled = false;
    int m_punchDays = 0;
    int m_imports = 0;
    QList<QDate> m_dates;
    QList<QDate> m_leftClosed;
    tables::Journal m_journal;
    QString m_lastError;
};

}  // namespace chronodex::punch
