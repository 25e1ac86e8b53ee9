/*
 * Deletes a branch's punch days and imported records over a period, in transactions that each hold
 * whole work dates. run() repeatedly asks nextDate() for the earliest date still holding records
 * in either table, so empty dates cost no deletion, then passes over it if closed or empties it
 * through DelPunch and DelImport. A batch's counts stay in a local Batch and reach the members
 * through keep() only after the commit, so the public counters describe committed work. The
 * journal entry is updated inside the same transaction as the deletions it reports.
 */
#include "deletepunch.h"

#include <optional>

#include "db/table.h"
#include "tables/closeddates.h"

namespace chronodex::punch {

namespace {

const QString kPunch = QStringLiteral("punch.DB");
const QString kImport = QStringLiteral("Import.DB");

// Both bounds are included, which lets removeDate pass the same date twice to select exactly one
// day.
db::Condition datesOfBranch(int branch, const QDate& from, const QDate& to) {
    return db::Condition::between(QStringLiteral("Date_trav"), from, to) &&
           db::Condition::eq(QStringLiteral("Num_succ"), branch);
}

// The first work date from `from` to `to` holding a record of the branch in the table, read
// by one index seek (an empty stretch of a long period costs nothing); invalid when none.
db::DbError firstDateIn(db::Database& db, const QString& table, const QString& index, int branch,
                        const QDate& from, const QDate& to, QDate* date) {
    *date = QDate();
    db::Table t(db, table);
    if (db::DbError e = t.open())
        return e;
    if (db::DbError e = t.setIndexName(index))
        return e;
    // The index and the filter must both be in place before first(): the index sorts the branch's
    // records by work date, so the first record that passes the filter carries the earliest date.
    if (db::DbError e = t.setFilter(datesOfBranch(branch, from, to)))
        return e;
    if (db::DbError e = t.first())
        return e;
    if (t.hasRecord())
        *date = t.value(QStringLiteral("Date_trav")).toDate();
    return {};
}

// *removed is written only on success; after an error the caller's variable keeps its earlier
// value.
db::DbError removeDate(db::Database& db, const QString& table, int branch, const QDate& date, int* removed) {
    const db::TableDef* def = nullptr;
    if (db::DbError e = db::Database::tableDef(table, &def))
        return e;
    std::int64_t count = 0;
    if (db::DbError e = db.removeWhere(*def, datesOfBranch(branch, date, date), &count))
        return e;
    *removed = int(count);
    return {};
}

}  // namespace

DeletePunch::DeletePunch(db::Database& db, QObject* parent) : QObject(parent), m_db(db), m_journal(db) {}

QString DeletePunch::resultText() const {
    const QString left = tables::ClosedDates::untouchedText(int(m_leftClosed.size()));
    const QString deleted = QStringLiteral("%1 poinçons supprimés").arg(m_punchDays);
    return left.isEmpty() ? deleted : deleted + QStringLiteral(" ; ") + left;
}

QString DeletePunch::scopeText(const db::PeriodChoice& period, const db::DateFormat& dates) {
    if (!period.firstDate.isValid() || !period.lastDate.isValid() || period.firstDate > period.lastDate)
        return QStringLiteral("Succursale %1 : aucune période valide n'est choisie, rien ne sera supprimé.")
            .arg(period.branch);
    const QString days =
        period.firstDate == period.lastDate
            ? QStringLiteral("le %1").arg(dates.formatDate(period.firstDate))
            : QStringLiteral("du %1 au %2")
                  .arg(dates.formatDate(period.firstDate), dates.formatDate(period.lastDate));
    // The two-argument arg() fills both placeholders in one pass, so nothing in the date text can
    // be taken for a placeholder.
    return QStringLiteral(
               "Succursale %1, %2 : les poinçons et les données importées de ces dates "
               "seront supprimés.")
        .arg(QString::number(period.branch), days);
}

db::DbError DeletePunch::nextDate(const QDate& from, QDate* date) {
    // punch.DB's primary key and ixImportDateTrav both begin with the branch and the work date.
    QDate punchDate, importDate;
    if (db::DbError e =
            firstDateIn(m_db, kPunch, QString(), m_period.branch, from, m_period.lastDate, &punchDate))
        return e;
    if (db::DbError e = firstDateIn(m_db, kImport, QStringLiteral("ixImportDateTrav"), m_period.branch, from,
                                    m_period.lastDate, &importDate))
        return e;
    // With a punch day on the 5th and an import on the 3rd, the answer is the 3rd, and the 5th is
    // found by a later call. When neither table has a record, the invalid importDate is handed
    // back, which tells run() that the period is exhausted.
    if (!punchDate.isValid())
        *date = importDate;
    else if (!importDate.isValid())
        *date = punchDate;
    else
        *date = std::min(punchDate, importDate);
    return {};
}

db::DbError DeletePunch::DelPunch(const QDate& date, int* removed) {
    return removeDate(m_db, kPunch, m_period.branch, date, removed);
}

db::DbError DeletePunch::DelImport(const QDate& date, int* removed) {
    return removeDate(m_db, kImport, m_period.branch, date, removed);
}

void DeletePunch::keep(const Batch& batch) {
    m_dates += batch.dates;
    m_punchDays += batch.punchDays;
    m_imports += batch.imports;
}

bool DeletePunch::run() {
    m_punchDays = m_imports = 0;
    m_dates.clear();
    m_leftClosed.clear();
    m_cancelled = false;
    m_lastError.clear();
    if (!m_period.firstDate.isValid() || !m_period.lastDate.isValid()) {
        m_lastError = QStringLiteral("La période n'a pas de première ou de dernière date.");
        return false;
    }
    tables::ClosedDates closed;
    if (db::DbError e = closed.load(m_db, m_period.branch, m_period.firstDate, m_period.lastDate)) {
        m_lastError = e.message;
        return false;
    }
    tables::JournalEntry entry;
    entry.operation = tables::JournalOperation::Deletion;
    entry.branch = m_period.branch;
    entry.from = m_period.firstDate;
    entry.to = m_period.lastDate;
    QDate from = m_period.firstDate;
    bool stopping = false;
    // A first date after the last one never enters this loop, so such a period deletes nothing.
    while (!stopping && from <= m_period.lastDate) {
        if (m_stop) {
            m_cancelled = true;
            break;
        }
        Batch batch;
        db::Transaction transaction(m_db);
        db::DbError e = transaction.beginError();
        // The limit is tested only between dates, so a batch may exceed it but never splits a
        // date. With a limit of 100000, dates of 60000 and 50000 records are committed together as
        // 110000.
        while (!e && batch.punchDays + batch.imports < m_batchRecords) {
            QDate date;
            e = nextDate(from, &date);
            if (e || !date.isValid()) {
                // Moving past the period's end also ends the outer loop, once this last batch has
                // been committed.
                from = m_period.lastDate.addDays(1);
                break;
            }
            if (closed.isClosed(date)) {
                if (!m_leftClosed.contains(date))
                    m_leftClosed.append(date);
                from = date.addDays(1);
                if (date >= m_period.lastDate)
                    break;
                continue;
            }
            int punchDays = 0, imports = 0;
            e = DelPunch(date, &punchDays);
            if (!e)
                e = DelImport(date, &imports);
            if (e)
                break;
            batch.dates.append(date);
            batch.punchDays += punchDays;
            batch.imports += imports;
            from = date.addDays(1);
            // The date is already in the batch here, so a stop still lets it be journaled and
            // committed below; only the outer loop ends, through stopping.
            if ((m_progress && !m_progress(date, punchDays)) || m_stop) {
                m_cancelled = stopping = true;
                break;
            }
            if (date >= m_period.lastDate)
                break;
        }
        // The journal takes the run's running total: with 700 punch days committed and 300 in this
        // batch it records 1000. The sum relies on keep() not having run yet for this batch. A
        // batch that deleted no date writes nothing to the journal.
        if (!e && !batch.dates.isEmpty()) {
            entry.count = m_punchDays + batch.punchDays;
            entry.left = int(m_leftClosed.size());
            e = m_journal.recordBatch(entry);
        }
        if (!e)
            e = transaction.commit();
        if (e) {
            // The batch under way is rolled back whole; the committed dates stay deleted.
            m_lastError = e.message;
            return false;
        }
        keep(batch);
    }
    if (m_cancelled) {
        m_lastError = QStringLiteral(
            "La suppression a été arrêtée avant la fin de la période ; les dates déjà traitées restent "
            "supprimées.");
        return false;
    }
    // Closed dates met after the last journaled batch are not yet in entry.left, so the final
    // number is passed here. A failure at this point returns false although the deletions are
    // already committed.
    if (db::DbError e = m_journal.finishBatch(entry, int(m_leftClosed.size()))) {
        m_lastError = e.message;
        return false;
    }
    return true;
}

}  // namespace chronodex::punch
