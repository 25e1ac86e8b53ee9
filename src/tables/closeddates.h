#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <map>

#include "db/dateformat.h"
#include "db/dberror.h"

namespace chronodex::db {
class Database;
}

namespace chronodex::tables {

class Journal;

// A closed date of a branch (Cloture.DB): when, by whom, and how many imported records the
// date held then.
struct ClosedDate {
    int branch = 0;
    QDate date;
    QDateTime closedAt;
    QString user;
    QString host;
    int importsAtClosing = 0;
};

// The closed dates of a branch over some dates, read once: the date lists of the batch work
// (conversion, authorisation, deletion) and the punch window ask it which dates to leave as
// they are, and what to say about them.
class ClosedDates {
public:
    // Reads the closed dates of `branch` from `from` to `to`.
    db::DbError load(db::Database& db, int branch, const QDate& from, const QDate& to);

    bool isClosed(const QDate& date) const { return m_dates.count(date) > 0; }
    // The closing of a date; null when it is open.
    const ClosedDate* find(const QDate& date) const;
    QList<ClosedDate> all() const;
    bool isEmpty() const { return m_dates.empty(); }

    // "Période clôturée le 02-01-27 à 14:05 par marie", the date in the installation's format.
    static QString closedText(const ClosedDate& closed, const db::DateFormat& dateFormat);
    // "3 dates clôturées n'ont pas été touchées"; empty for none.
    static QString untouchedText(int dates);

private:
    std::map<QDate, ClosedDate> m_dates;
};

// Closing and reopening a branch's dates, each in one transaction with its journal entry.
class PeriodClosing {
public:
    PeriodClosing(db::Database& db, Journal& journal);

    // The longest period closed at once: a pay period is weeks, not centuries, and each date
    // closed is a record.
    static constexpr int kMaxDays = 366;

    // Closes the open dates from `from` to `to` (at most kMaxDays); those closed already stay as
    // they were closed. *closed counts the dates closed now (0: nothing was done).
    db::DbError close(int branch, const QDate& from, const QDate& to, const QString& reason, int* closed);
    // Reopens the closed dates from `from` to `to`; a reason is required. *reopened counts them.
    db::DbError reopen(int branch, const QDate& from, const QDate& to, const QString& reason, int* reopened);

    // For the day's worklist: the imported records of a closed date that arrived after it was
    // closed (the date's records now, less those it held at closing); 0 for an open date.
    static db::DbError importsAfterClosing(db::Database& db, int branch, const QDate& date, int* out);

private:
    db::Database& m_db;
    Journal& m_journal;
};

// Records of Import.DB of one branch and date.
db::DbError countImports(db::Database& db, int branch, const QDate& date, int* out);

}  // namespace chronodex::tables
