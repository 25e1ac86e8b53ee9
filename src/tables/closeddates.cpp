/*
 * Keeps the record of which dates of a branch are closed, one row of Cloture.DB per branch and
 * date. ClosedDates reads a range of these rows into a map that answers questions without going
 * back to the database. PeriodClosing adds or removes rows and writes one journal entry in the
 * same transaction, so the closing and its trace are committed together. The number of imports
 * saved at closing later shows how many records arrived afterwards.
 */
#include "closeddates.h"

#include "db/catalogue.h"
#include "db/database.h"
#include "db/valuefit.h"
#include "journal.h"

namespace chronodex::tables {

namespace {

using db::Condition;

// These values index both the row's values and the table's field definitions, so their order must
// match the field order of Cloture.DB in the catalogue.
enum ClotureField : int { Num_succ, Date_trav, Date_clot, Heure_clot, Usager, Poste, Nb_import };

const db::TableDef& clotureDef() {
    return *db::Catalogue::find(u"Cloture.DB");
}

// Both ends must belong to the range: importsAfterClosing asks for a single date by passing it
// twice.
Condition datesOf(int branch, const QDate& from, const QDate& to) {
    return Condition::eq(QStringLiteral("Num_succ"), branch) &&
           Condition::between(QStringLiteral("Date_trav"), from, to);
}

ClosedDate closedFromRow(const db::Row& r) {
    const QList<db::Value>& v = r.values;
    ClosedDate c;
    c.branch = int(v[Num_succ].toInt());
    c.date = v[Date_trav].toDate();
    // The time is stored as a fraction of a day: 0.5 gives 43200000 ms, or 12:00. Rounding matters
    // because a fraction held in a double can come back just under the whole millisecond, and
    // plain truncation would lose one.
    c.closedAt =
        QDateTime(v[Date_clot].toDate(),
                  QTime::fromMSecsSinceStartOfDay(int(std::lround(v[Heure_clot].toDouble() * 86400000.0))));
    c.user = v[Usager].toText();
    c.host = v[Poste].toText();
    c.importsAtClosing = int(v[Nb_import].toInt());
    return c;
}

db::DbError refused(const QString& why) {
    return {db::DbError::Code::StoreFailure, why};
}

}  // namespace

// Counts through the index on the punch date instead of reading the rows. On an error *out is left
// as it was.
db::DbError countImports(db::Database& db, int branch, const QDate& date, int* out) {
    const db::TableDef& def = *db::Catalogue::find(u"Import.DB");
    db::Selection s;
    s.table = &def;
    s.index = def.findIndex(u"ixImportDateTrav");
    s.order = s.index->fields;
    s.where =
        Condition::eq(QStringLiteral("Num_succ"), branch) && Condition::eq(QStringLiteral("Date_trav"), date);
    std::unique_ptr<db::CursorPlan> plan;
    if (db::DbError e = db.plan(s, &plan))
        return e;
    std::int64_t n = 0;
    if (db::DbError e = plan->count(&n))
        return e;
    *out = int(n);
    return {};
}

db::DbError ClosedDates::load(db::Database& db, int branch, const QDate& from, const QDate& to) {
    // Cleared first, so a failed read leaves no dates from an earlier load. An empty map then
    // looks like open dates, and callers must check the returned error.
    m_dates.clear();
    QList<db::Row> rows;
    if (db::DbError e = db.readInKeyOrder(clotureDef(), datesOf(branch, from, to), &rows))
        return e;
    for (const db::Row& r : std::as_const(rows)) {
        ClosedDate c = closedFromRow(r);
        m_dates.emplace(c.date, std::move(c));
    }
    return {};
}

// The pointer leads into the map and is valid until the next load or the end of this object.
const ClosedDate* ClosedDates::find(const QDate& date) const {
    const auto it = m_dates.find(date);
    return it == m_dates.end() ? nullptr : &it->second;
}

// The map is keyed by date, so the list comes out in date order.
QList<ClosedDate> ClosedDates::all() const {
    QList<ClosedDate> out;
    for (const auto& [date, closed] : m_dates)
        out.append(closed);
    return out;
}

QString ClosedDates::closedText(const ClosedDate& closed, const db::DateFormat& dateFormat) {
    return QStringLiteral("Période clôturée le %1 à %2 par %3")
        .arg(dateFormat.formatDate(closed.closedAt.date()),
             closed.closedAt.time().toString(QStringLiteral("HH:mm")),
             closed.user.isEmpty() ? QStringLiteral("(utilisateur inconnu)") : closed.user);
}

QString ClosedDates::untouchedText(int dates) {
    if (dates <= 0)
        return {};
    if (dates == 1)
        return QStringLiteral("1 date clôturée n'a pas été touchée");
    return QStringLiteral("%1 dates clôturées n'ont pas été touchées").arg(dates);
}

PeriodClosing::PeriodClosing(db::Database& db, Journal& journal) : m_db(db), m_journal(journal) {}

db::DbError PeriodClosing::close(int branch, const QDate& from, const QDate& to, const QString& reason,
                                 int* closed) {
    *closed = 0;
    if (!from.isValid() || !to.isValid() || from > to)
        return refused(
            QStringLiteral("La période à clôturer n'est pas valide : la première date doit "
                           "précéder la dernière."));
    // daysTo leaves out the first day, hence the comparison with >= and the + 1 in the message.
    // January 1 to December 31 of a leap year gives 365 and passes as 366 days; one day more is
    // refused as 367.
    if (from.daysTo(to) >= kMaxDays)
        return refused(
            QStringLiteral("La période à clôturer compte %1 jours : on clôture au plus %2 jours à la fois.")
                .arg(from.daysTo(to) + 1)
                .arg(kMaxDays));
    db::Transaction transaction(m_db);
    if (transaction.beginError())
        return transaction.beginError();
    // Read inside the transaction that inserts the new rows, so the check and the inserts belong
    // to the same unit of work.
    ClosedDates already;
    if (db::DbError e = already.load(m_db, branch, from, to))
        return e;
    const db::TableDef& def = clotureDef();
    // Taken once, so the dates closed by this call share one closing time even if the loop runs
    // past midnight.
    const QDateTime now = QDateTime::currentDateTime();
    for (QDate d = from; d <= to; d = d.addDays(1)) {
        if (already.isClosed(d))
            continue;
        int imports = 0;
        // The count is frozen in the row as the baseline that importsAfterClosing subtracts.
        if (db::DbError e = countImports(m_db, branch, d, &imports))
            return e;
        QList<db::Value> v(def.fields.size());
        v[Num_succ] = branch;
        v[Date_trav] = d;
        v[Date_clot] = now.date();
        // The reverse of closedFromRow: 14:05 is 50700000 ms, stored as about 0.5868.
        v[Heure_clot] = now.time().msecsSinceStartOfDay() / 86400000.0;
        // User and host names are cut to the width of their fields, so a long name does not
        // prevent the closing.
        v[Usager] = m_journal.author().user.left(def.fields[Usager].size);
        v[Poste] = m_journal.author().host.left(def.fields[Poste].size);
        v[Nb_import] = imports;
        for (int f = 0; f < v.size(); ++f)
            if (db::DbError e = db::fitValue(def, f, v[f]))
                return e;
        db::Row row{0, std::move(v)};
        if (db::DbError e = m_db.insertRow(def, row))
            return e;
        ++*closed;
    }
    // With the whole period closed already there is nothing to commit, and no journal entry is
    // written.
    if (*closed == 0)
        return {};
    // The entry names the period asked for, while the count holds the dates newly closed: 14 days
    // with 4 closed before give a count of 10.
    JournalEntry entry;
    entry.operation = JournalOperation::Closing;
    entry.branch = branch;
    entry.from = from;
    entry.to = to;
    entry.count = *closed;
    entry.reason = reason;
    if (db::DbError e = m_journal.write(entry))
        return e;
    return transaction.commit();
}

db::DbError PeriodClosing::reopen(int branch, const QDate& from, const QDate& to, const QString& reason,
                                  int* reopened) {
    *reopened = 0;
    // Trimmed before the test, so a reason made of spaces is refused too.
    if (reason.trimmed().isEmpty())
        return refused(
            QStringLiteral("Une réouverture demande un motif : dites pourquoi la période est rouverte."));
    if (!from.isValid() || !to.isValid() || from > to)
        return refused(
            QStringLiteral("La période à rouvrir n'est pas valide : la première date doit "
                           "précéder la dernière."));
    db::Transaction transaction(m_db);
    if (transaction.beginError())
        return transaction.beginError();
    std::int64_t removed = 0;
    // Reopening deletes the rows, and with them who closed the dates and when. The journal entry
    // written below records the reopening in the same transaction.
    if (db::DbError e = m_db.removeWhere(clotureDef(), datesOf(branch, from, to), &removed))
        return e;
    *reopened = int(removed);
    if (removed == 0)
        return {};
    JournalEntry entry;
    entry.operation = JournalOperation::Reopening;
    entry.branch = branch;
    entry.from = from;
    entry.to = to;
    entry.count = *reopened;
    entry.reason = reason.trimmed();
    if (db::DbError e = m_journal.write(entry))
        return e;
    // The count was set before the commit, so a failed commit takes it back to 0.
    if (db::DbError e = transaction.commit()) {
        *reopened = 0;
        return e;
    }
    return {};
}

db::DbError PeriodClosing::importsAfterClosing(db::Database& db, int branch, const QDate& date, int* out) {
    *out = 0;
    ClosedDates closed;
    if (db::DbError e = closed.load(db, branch, date, date))
        return e;
    const ClosedDate* c = closed.find(date);
    if (!c)
        return {};
    // With 40 records at closing and 42 now the result is 2. If records were removed since, the
    // difference would be negative and is reported as 0.
    int now = 0;
    if (db::DbError e = countImports(db, branch, date, &now))
        return e;
    *out = std::max(0, now - c->importsAtClosing);
    return {};
}

}  // namespace chronodex::tables
