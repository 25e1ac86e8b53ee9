#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

#include "db/dberror.h"
#include "db/record.h"

namespace chronodex::db {
class Database;
}

namespace chronodex::tables {

// Who made a change, and from where: the workstation's user and host and the program.
struct JournalAuthor {
    QString user;
    QString host;
    QString program;
    // This process's user (USER, or USERNAME), host and application name.
    static JournalAuthor current();
};

// One field of a punch day that a change gave a new value.
struct FieldChange {
    QString field;
    QString before;
    QString after;
    // A batch's line names the punch day it is about; a change of one day is the entry's day.
    QDate date;
    int employee = -1;
    bool operator==(const FieldChange&) const = default;
};

// The operations that the journal names, as its Operation field holds them.
namespace JournalOperation {
inline const QString Edit = QStringLiteral("Modification");
inline const QString Conversion = QStringLiteral("Conversion");
inline const QString Authorisation = QStringLiteral("Autorisation");
inline const QString Deletion = QStringLiteral("Suppression");
inline const QString Closing = QStringLiteral("Clôture");
inline const QString Reopening = QStringLiteral("Réouverture");
inline const QString Purge = QStringLiteral("Purge");
inline const QString Export = QStringLiteral("Exportation");
inline const QString Import = QStringLiteral("Importation");
inline const QString Restore = QStringLiteral("Restauration");
inline const QString Migration = QStringLiteral("Migration");
}  // namespace JournalOperation

// One entry of the journal: a change of one punch day (its key and the fields that changed) or
// a batch over a period (its dates and counts). Fields that do not apply stay blank.
struct JournalEntry {
    int number = 0;  // Num_jrn, given when written
    QDateTime at;    // when, given when written
    JournalAuthor author;
    QString operation;
    int branch = 0;
    QDate date;  // the punch day's date
    int employee = -1;
    int department = -1;
    int responsibleBranch = -1;
    QDate from;  // a batch's period
    QDate to;
    int count = -1;  // what a batch did (punch days, dates)
    int left = -1;   // closed dates that a batch left untouched
    QString reason;
    QList<FieldChange> changes;
};

// What the journal's reader selects; an unset criterion takes every entry.
struct JournalFilter {
    QDate changedFrom;  // when the change was made
    QDate changedTo;
    QDate dateFrom;  // the punch day's date, or a batch's period overlapping these dates
    QDate dateTo;
    std::optional<int> branch;
    std::optional<int> employee;
    QString user;
    QString operation;
};

// The one writer of Journal.DB. Each write goes into the transaction that the caller has open
// for the change it records, so that the change and its entry are stored together or not at
// all; the entry's number is the last one's plus one, read under that transaction's write lock.
class Journal {
public:
    explicit Journal(db::Database& db);

    void setAuthor(const JournalAuthor& author) { m_author = author; }
    const JournalAuthor& author() const { return m_author; }

    // Writes `entry` (its number and time set here) as one line, or one a changed field.
    db::DbError write(JournalEntry& entry);
    // Writes again the counts and period of a batch's entry, written before by this journal
    // in an earlier transaction: a batch that commits date by date keeps one entry that says
    // what it has committed so far.
    db::DbError rewriteBatch(const JournalEntry& entry);
    // A batch's entry inside each of its transactions: written by the first, written again by
    // the later ones. A batch whose transaction rolls back stops there.
    db::DbError recordBatch(JournalEntry& entry);
    // A line of a batch's entry (recorded already, in this transaction or an earlier one) that
    // names a punch day whose hand correction the batch replaced: the day's date and employee,
    // and `replaced`, the fields keyed in with their values. Written in the transaction that
    // replaces the day.
    db::DbError recordReplaced(const JournalEntry& batch, const QDate& date, int employee, const QString& replaced);
    // The end of a batch: closed dates that it left after its last transaction go into its
    // entry, in a transaction of its own (a batch that left closed dates and did nothing else
    // gets its entry here). Nothing is written when the entry says so already.
    db::DbError finishBatch(JournalEntry& entry, int left);

    // The explicit purge: removes the entries made more than `years` (1 or more) years before
    // `today`, and journals itself with the number removed, in one transaction. Nothing else ever
    // removes an entry.
    db::DbError purgeOlderThan(int years, const QDate& today, int* removed);

    // The entries that pass `filter`, in the order they were written.
    static db::DbError read(db::Database& db, const JournalFilter& filter, QList<JournalEntry>* out);

private:
    db::DbError nextNumber(int* out);
    // Writes the entry's lines; *lastRid is the row id of the last one.
    db::DbError writeLines(JournalEntry& entry, std::int64_t* lastRid);
    QList<db::Value> lineValues(const JournalEntry& entry, int line) const;

    db::Database& m_db;
    JournalAuthor m_author;
    std::int64_t m_batchRid = 0;
    int m_batchLines = 0;  // the last line of the batch's entry
};

}  // namespace chronodex::tables
