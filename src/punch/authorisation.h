#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <optional>

#include "calc/punchdayengine.h"
#include "db/database.h"
#include "db/periodchoice.h"
#include "db/table.h"
#include "masterlookup.h"
#include "tables/closeddates.h"
#include "tables/journal.h"

namespace chronodex::punch {

// Applies the supervisors' transactions keyed in at the clock (Import.DB records of kind "A") to
// the punch days of a branch's period, and recalculates each day it changes with the
// authorisation variant of the day calculation. A record that cannot be applied (no card, no
// model, no punch day, a code value that is no time) is marked "E". The pass runs only when the
// first model of the branch asks for it (CAuthorisation).
//
// Each record is applied in one transaction: the change, the recalculated day, its tardiness and
// department-hours records and the "E" mark are written together or not at all, with the
// pass's one journal entry brought up to date.
//
// A record of a closed date is left as it is, neither applied nor marked: datesLeftClosed().
class Authorisation : public QObject {
    Q_OBJECT
public:
    explicit Authorisation(db::Database& db, QObject* parent = nullptr);

    void setPeriod(const db::PeriodChoice& period) { m_period = period; }
    const db::PeriodChoice& period() const { return m_period; }

    // Called after each record, its transaction committed, with the records done and selected.
    // Returning false stops the pass there: the records done stay applied, the others untouched.
    using Progress = std::function<bool(int done, int total)>;
    void setProgress(Progress progress) { m_progress = std::move(progress); }

    // Runs the pass. False when the data engine failed or the pass was stopped: lastError() tells
    // why and the records applied before stay applied.
    bool Calculate();
    bool cancelled() const { return m_cancelled; }

    // Whether the branch's first model asks for the pass; known once Calculate() has run.
    bool wanted() const { return m_wanted; }
    int recordsRead() const { return m_read; }
    int applied() const { return m_applied; }
    int rejected() const { return m_rejected; }
    // Records of the day before or after the period by the new-day hour, left without a mark.
    int outsidePeriod() const { return m_outside; }
    // The closed work dates whose records the pass left, in order.
    const QList<QDate>& datesLeftClosed() const { return m_leftClosed; }
    void setAuthor(const tables::JournalAuthor& author) { m_journal.setAuthor(author); }
    const QString& lastError() const { return m_lastError; }

signals:
    void recordDone();

private:
    db::DbError applyRecord(const QList<db::Value>& record);
    db::DbError markRejected(const QList<db::Value>& record);
    db::DbError PopulateFields(QList<db::Value>& punchDay, const StoredCard& card);
    // Reads the keys of a work date's punch days by card number, in one statement.
    db::DbError readDayKeys(const QDate& workDate);
    // Positions m_punch on the punch day of a card on a work date (the first in key order, as a
    // lookup by card would find it); false when the card has none.
    db::DbError moveToDayOfCard(const QDate& workDate, int cardNumber, bool* found);

    db::Database& m_db;
    db::PeriodChoice m_period;
    MasterLookup m_lookup;
    db::Table m_import;
    db::Table m_mark;
    db::Table m_punch;
    db::Table m_retard;
    db::Table m_hrsdept;
    calc::PunchDayEngine m_engine{calc::CalcVariant::Authorisation};
    Progress m_progress;
    // The store's transaction mark after the last record's commit, under which m_lookup and
    // m_dayKeys stand.
    std::optional<std::uint64_t> m_lookupMark;
    // The punch days of the work dates met so far, by date then card number: the key of the
    // card's first day in key order. No index of punch.DB leads with the card number, so a
    // lookup by card would read the whole date for each record; the records come in card order,
    // every date in turn. Read again with the cards, and let go past a bound (kKeptDays).
    db::Table m_dates;
    std::map<QDate, QHash<int, QList<db::Value>>> m_dayKeys;
    qsizetype m_dayKeyCount = 0;
    bool m_cancelled = false;
    bool m_wanted = false;
    int m_read = 0;
    int m_applied = 0;
    int m_rejected = 0;
    int m_outside = 0;
    tables::ClosedDates m_closed;
    QList<QDate> m_leftClosed;
    tables::Journal m_journal;
    tables::JournalEntry m_entry;
    QString m_lastError;
};

}  // namespace chronodex::punch
