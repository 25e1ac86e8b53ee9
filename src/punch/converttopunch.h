#pragma once

#include <QDate>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <set>
#include <tuple>

#include "calc/punchdayengine.h"
#include "db/database.h"
#include "db/periodchoice.h"
#include "db/table.h"
#include "masterlookup.h"
#include "punchgroup.h"
#include "tables/closeddates.h"
#include "tables/journal.h"

namespace chronodex::punch {

// Turns the imported punches of a branch into punch days, one work date after another, rebuilding
// each date from scratch: the date's punch days, tardiness and department-hours records of the
// employee range are deleted, the punches of each card that belong to the date (split at the
// model's new-day hour Hrs_nou) become one punch day, which the day calculation evaluates at once.
// Punches that cannot be used are marked "E". Dates from today on are never converted.
//
// Each date is converted in one transaction: a run that stops (an error, a cancel, a killed
// process, a power cut) leaves every date either as it was or fully converted. A closed date is
// left as it is (datesLeftClosed()). The run has one journal entry, written with the first date
// converted and brought up to date by each later one, in that date's transaction.
class ConvertToPunch : public QObject {
    Q_OBJECT
public:
    explicit ConvertToPunch(db::Database& db, QObject* parent = nullptr);

    void setPeriod(const db::PeriodChoice& period) { m_period = period; }
    const db::PeriodChoice& period() const { return m_period; }
    // The first date that is not converted; the current date unless set.
    void setToday(const QDate& today) { m_today = today; }

    // Called after each punch day worked out, inside its date's transaction (its records are
    // written together at the end of the date). Returning false stops
    // the run; the date under way is then left as it was. It must not write imported punches or
    // cards: what a date's transaction read serves the next date.
    using Progress = std::function<bool(const QDate& date, int punchDaysOfDate)>;
    void setProgress(Progress progress) { m_progress = std::move(progress); }

    // Runs the conversion. False when it stopped (data engine error or cancel): lastError() tells
    // why, the dates done before stay converted and the counters are theirs.
    bool Convert();

    // "Nombre de poinçons traités :": groups started, one per change of card among the punches
    // that belong to a work date, over all dates.
    int groupsStarted() const { return m_counters.groups; }
    // "Nombre de poinçons rejetés :": punches marked "E".
    int rejected() const { return m_counters.rejected; }
    int punchDaysWritten() const { return m_counters.punchDays; }
    int punchesRead() const { return m_counters.punches; }
    int datesConverted() const { return m_counters.dates; }
    bool cancelled() const { return m_cancelled; }
    // The closed dates holding anything to convert that the run left as they were, in order.
    const QList<QDate>& datesLeftClosed() const { return m_leftClosed; }
    // The dates that held something to convert and were converted.
    int datesWorked() const { return m_datesWorked; }
    void setAuthor(const tables::JournalAuthor& author) { m_journal.setAuthor(author); }
    const QString& lastError() const { return m_lastError; }

signals:
    // After each date committed.
    void dateConverted(const QDate& date);

private:
    struct Counters {
        int groups = 0;
        int rejected = 0;
        int punchDays = 0;
        int punches = 0;
        int dates = 0;
    };
    // The group being built: its card, its model (null when the card's model does not exist).
    struct Group {
        int cardNumber = 0;
        const StoredCard* card = nullptr;
        const StoredModel* model = nullptr;
        bool included = false;
        PunchGroup punches;
    };

    db::DbError convertDate(const QDate& date);
    // Removes the date's records of the period; the punch days that carried a hand correction
    // are kept in m_replaced, for the date's lines of the journal.
    db::DbError clearDate(const QDate& date);
    // Reads the punches of the import filter and adds them to `rows`, all in key order.
    db::DbError fetchPunches(QList<db::Row>* rows);
    db::DbError markRejected(db::Row& punch);
    db::DbError startGroup(const QDate& date, int cardNumber, const StoredCard& card, Group* group);
    // Works out the group's punch day and keeps its records for writeRecords.
    db::DbError writeGroup(const QDate& date, const Group& group);
    // Writes the records of the date under way, each table's in one call (one COPY on the
    // server), and marks its rejected punches, before the date's commit.
    db::DbError writeRecords();

    db::Database& m_db;
    db::PeriodChoice m_period;
    QDate m_today;
    Progress m_progress;
    MasterLookup m_lookup;
    db::Table m_import;
    db::Table m_mark;  // Import.DB, whose rejected punches are marked "E"
    db::Table m_punch;
    struct Replaced {
        int employee = 0;
        QString fields;  // the hand-set fields with their values
    };
    QList<Replaced> m_replaced;  // of the date under way
    db::Table m_retard;
    db::Table m_hrsdept;
    calc::PunchDayEngine m_engine{calc::CalcVariant::Conversion};
    Counters m_counters;
    int m_daysOfDate = 0;
    // Succ_rsp, Num_emp and Num_dep of the punch days of the date under way.
    using PunchDayKey = std::tuple<int, int, int>;
    std::set<PunchDayKey> m_keysOfDate;
    // The punch days, tardiness and department-hours records of the date under way, not yet written.
    struct DateRecords {
        QList<db::Row> punchDays;
        QList<db::Row> tardiness;
        QList<db::Row> deptHours;
        // The primary keys of the imported punches to mark "E".
        QList<QList<db::Value>> rejected;
    };
    DateRecords m_records;
    // The punches of the next date that a date read, its cards kept in m_lookup, and the store's
    // transaction mark after its commit: they serve that date while the mark stays.
    struct Carried {
        QDate date;
        QList<db::Row> punches;
        std::optional<std::uint64_t> mark;
    };
    Carried m_carried;
    tables::ClosedDates m_closed;
    QList<QDate> m_leftClosed;
    int m_datesWorked = 0;
    tables::Journal m_journal;
    tables::JournalEntry m_entry;
    bool m_cancelled = false;
    QString m_lastError;
};

}  // namespace chronodex::punch
