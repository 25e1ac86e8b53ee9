#include "journal.h"

#include <QCoreApplication>
#include <QSysInfo>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <unistd.h>
#endif

#include "db/catalogue.h"
#include "db/database.h"
#include "db/valuefit.h"

namespace chronodex::tables {

namespace {

// These positions index both a record's values and the fields of journalDef(), so their order must
// be the table's.
enum JournalField : int {
    Num_jrn,
    Ligne,
    Date_jrn,
    Heure_jrn,
    Usager,
    Poste,
    Programme,
    Operation,
    Num_succ,
    Date_trav,
    Num_emp,
    Num_dep,
    Succ_rsp,
    Date1,
    Date2,
    Nombre,
    Laisses,
    Champ,
    Avant,
    Apres,
    Motif,
};

const db::TableDef& journalDef() {
    return *db::Catalogue::find(u"Journal.DB");
}

// A number that does not apply is stored blank.
db::Value optionalNumber(int n) {
    // Zero is a real number and is stored; only negatives, such as the default -1, become blank.
    // numberOr() turns the blank back into -1 on reading.
    return n < 0 ? db::Value() : db::Value(n);
}

int numberOr(const db::Value& v, int none) {
    return v.isBlank() ? none : int(v.toInt());
}

// Texts longer than their field keep their beginning: the journal records, it does not refuse.
db::Value fitted(const QString& text, int field) {
    return text.left(journalDef().fields[field].size);
}

}  // namespace

JournalAuthor JournalAuthor::current() {
    // The account the program runs under, as the system knows it: an environment without USER
    // (a service, a cron job, su) would otherwise leave the journal without a name.
    QString user;
#ifdef Q_OS_UNIX
    passwd entry{};
    passwd* found = nullptr;
    char buffer[1024];
    // A failed call, for instance when the account's data outgrows the buffer, or an account that
    // is not found leaves the name empty, and the environment is tried next.
    if (getpwuid_r(geteuid(), &entry, buffer, sizeof buffer, &found) == 0 && found)
        user = QString::fromLocal8Bit(found->pw_name);
#endif
    if (user.isEmpty())
        user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = qEnvironmentVariable("USERNAME");
    return {user, QSysInfo::machineHostName(), QCoreApplication::applicationName()};
}

Journal::Journal(db::Database& db) : m_db(db), m_author(JournalAuthor::current()) {}

// Goes straight to the last row in primary key order, which relies on that key starting with the
// entry number. After a last row of entry 41 the next number is 42; an empty table gives 1.
db::DbError Journal::nextNumber(int* out) {
    const db::TableDef& def = journalDef();
    db::Selection s;
    s.table = &def;
    s.order = def.primary.fields;
    s.index = &def.primary;
    std::unique_ptr<db::CursorPlan> plan;
    if (db::DbError e = m_db.plan(s, &plan))
        return e;
    std::optional<db::Row> last;
    if (db::DbError e = plan->fetch(db::Seek::Last, nullptr, &last))
        return e;
    *out = last ? int(last->values[Num_jrn].toInt()) + 1 : 1;
    return {};
}

QList<db::Value> Journal::lineValues(const JournalEntry& entry, int line) const {
    QList<db::Value> v(journalDef().fields.size());
    v[Num_jrn] = entry.number;
    v[Ligne] = line;
    v[Date_jrn] = entry.at.date();
    // Stored as a fraction of the day: 06:00 is 21600000 ms, so 0.25.
    v[Heure_jrn] = entry.at.time().msecsSinceStartOfDay() / 86400000.0;
    v[Usager] = fitted(entry.author.user, Usager);
    v[Poste] = fitted(entry.author.host, Poste);
    v[Programme] = fitted(entry.author.program, Programme);
    v[Operation] = fitted(entry.operation, Operation);
    v[Num_succ] = entry.branch;
    v[Date_trav] = entry.date;
    v[Num_emp] = optionalNumber(entry.employee);
    v[Num_dep] = optionalNumber(entry.department);
    v[Succ_rsp] = optionalNumber(entry.responsibleBranch);
    v[Date1] = entry.from;
    v[Date2] = entry.to;
    v[Nombre] = optionalNumber(entry.count);
    v[Laisses] = optionalNumber(entry.left);
    v[Motif] = fitted(entry.reason, Motif);
    if (line > 0) {
        const FieldChange& c = entry.changes.at(line - 1);
        v[Champ] = fitted(c.field, Champ);
        v[Avant] = fitted(c.before, Avant);
        v[Apres] = fitted(c.after, Apres);
    }
    return v;
}

db::DbError Journal::write(JournalEntry& entry) {
    std::int64_t rid = 0;
    return writeLines(entry, &rid);
}

db::DbError Journal::writeLines(JournalEntry& entry, std::int64_t* lastRid) {
    // The number, time and author are put into the caller's entry, replacing what it held. They
    // are taken once, so the lines of an entry share them.
    if (db::DbError e = nextNumber(&entry.number))
        return e;
    entry.at = QDateTime::currentDateTime();
    entry.author = m_author;
    const db::TableDef& def = journalDef();
    // A change of fields takes their lines only; any other entry one line of its own.
    const int first = entry.changes.isEmpty() ? 0 : 1;
    for (int line = first; line <= entry.changes.size(); ++line) {
        QList<db::Value> values = lineValues(entry, line);
        for (int f = 0; f < values.size(); ++f)
            if (db::DbError e = db::fitValue(def, f, values[f]))
                return e;
        db::Row row{0, std::move(values)};
        if (db::DbError e = m_db.insertRow(def, row))
            return e;
        *lastRid = row.rid;
    }
    return {};
}

db::DbError Journal::rewriteBatch(const JournalEntry& entry) {
    const db::TableDef& def = journalDef();
    QList<db::Value> values = lineValues(entry, 0);
    for (int f = 0; f < values.size(); ++f)
        if (db::DbError e = db::fitValue(def, f, values[f]))
            return e;
    const db::Row row{m_batchRid, std::move(values)};
    return m_db.backend().update(def, row);
}

db::DbError Journal::recordBatch(JournalEntry& entry) {
    // The number tells whether the entry was written before. It is set before the row is stored,
    // so an entry whose first write failed or was rolled back must not be passed again. A batch's
    // entry must have no changes of its own, or m_batchRid would be the row of its last change.
    if (entry.number != 0)
        return rewriteBatch(entry);
    m_batchLines = 0;
    return writeLines(entry, &m_batchRid);
}

db::DbError Journal::recordReplaced(const JournalEntry& batch, const QDate& date, int employee,
                                    const QString& replaced) {
    const db::TableDef& def = journalDef();
    QList<db::Value> values = lineValues(batch, 0);
    values[Ligne] = ++m_batchLines;
    values[Date_trav] = date;
    values[Num_emp] = employee;
    values[Champ] = QStringLiteral("Correction");
    values[Avant] = fitted(replaced, Avant);
    for (int f = 0; f < values.size(); ++f)
        if (db::DbError e = db::fitValue(def, f, values[f]))
            return e;
    db::Row row{0, std::move(values)};
    return m_db.insertRow(def, row);
}

db::DbError Journal::finishBatch(JournalEntry& entry, int left) {
    // Nothing done and nothing left needs no entry. An entry already written with a blank count of
    // -1 is still rewritten when left is 0, so that it states that no date was left.
    if ((entry.number == 0 && left == 0) || entry.left == left)
        return {};
    db::Transaction transaction(m_db);
    if (transaction.beginError())
        return transaction.beginError();
    entry.left = left;
    // A batch that only met closed dates has no count yet; 0 records that it did nothing, where -1
    // would be stored blank.
    if (entry.count < 0)
        entry.count = 0;
    if (db::DbError e = recordBatch(entry))
        return e;
    return transaction.commit();
}

db::DbError Journal::purgeOlderThan(int years, const QDate& today, int* removed) {
    *removed = 0;
    // With 0 years the cutoff would be today, and the journal would lose everything up to
    // yesterday.
    if (years < 1)
        return {
            db::DbError::Code::StoreFailure,
            QStringLiteral("La purge du journal garde au moins une année : %1 n'est pas un nombre d'années "
                           "valable.")
                .arg(years)};
    const QDate cutoff = today.addYears(-years);
    db::Transaction transaction(m_db);
    if (transaction.beginError())
        return transaction.beginError();
    std::int64_t lines = 0;
    // Entry numbers, not lines: count the entries before they go.
    QList<JournalEntry> old;
    JournalFilter filter;
    // The filter's end is inclusive while the removal below takes dates strictly before the
    // cutoff, so one day less makes both select the same rows. With a cutoff of 15 March, entries
    // of the 14th go and those of the 15th stay. Lines of an entry share its date, so an entry is
    // never cut in two.
    filter.changedTo = cutoff.addDays(-1);
    if (db::DbError e = read(m_db, filter, &old))
        return e;
    if (db::DbError e = m_db.removeWhere(
            journalDef(), db::Condition::compare(QStringLiteral("Date_jrn"), db::Condition::Op::Lt, cutoff),
            &lines))
        return e;
    // Written after the removal and dated now, so the purge does not remove or count its own
    // entry.
    JournalEntry entry;
    entry.operation = JournalOperation::Purge;
    entry.count = int(old.size());
    entry.reason = QStringLiteral("entrées d'avant le %1").arg(cutoff.toString(Qt::ISODate));
    if (db::DbError e = write(entry))
        return e;
    if (db::DbError e = transaction.commit())
        return e;
    *removed = int(old.size());
    return {};
}

db::DbError Journal::read(db::Database& db, const JournalFilter& filter, QList<JournalEntry>* out) {
    using db::Condition;
    using Op = Condition::Op;
    Condition where;
    // The first criterion replaces the condition that takes everything; later ones are joined to
    // it with "and".
    const auto add = [&where](Condition c) { where = where.isTrue() ? std::move(c) : where && std::move(c); };
    if (filter.changedFrom.isValid())
        add(Condition::compare(QStringLiteral("Date_jrn"), Op::Ge, filter.changedFrom));
    if (filter.changedTo.isValid())
        add(Condition::compare(QStringLiteral("Date_jrn"), Op::Le, filter.changedTo));
    // A day's date inside the dates, or a batch's period that meets them.
    if (filter.dateFrom.isValid() || filter.dateTo.isValid()) {
        // A missing end becomes a far limit, so a filter with one date works. A period from the
        // 1st to the 14th meets a filter from the 10th to the 20th, because it starts before the
        // filter's end and ends after its start.
        const QDate from = filter.dateFrom.isValid() ? filter.dateFrom : QDate(1, 1, 1);
        const QDate to = filter.dateTo.isValid() ? filter.dateTo : QDate(9999, 12, 31);
        add(Condition::between(QStringLiteral("Date_trav"), from, to) ||
            (Condition::compare(QStringLiteral("Date1"), Op::Le, to) &&
             Condition::compare(QStringLiteral("Date2"), Op::Ge, from)));
    }
    if (filter.branch)
        add(Condition::eq(QStringLiteral("Num_succ"), *filter.branch));
    if (filter.employee)
        add(Condition::eq(QStringLiteral("Num_emp"), *filter.employee));
    if (!filter.user.isEmpty())
        add(Condition::eq(QStringLiteral("Usager"), filter.user).ignoringCase());
    if (!filter.operation.isEmpty())
        add(Condition::eq(QStringLiteral("Operation"), filter.operation).ignoringCase());
    QList<db::Row> rows;
    if (db::DbError e = db.readInKeyOrder(journalDef(), where, &rows))
        return e;
    // Emptied only once the rows are read, so a failed read leaves the caller's list as it was.
    out->clear();
    for (const db::Row& r : std::as_const(rows)) {
        const QList<db::Value>& v = r.values;
        const int number = int(v[Num_jrn].toInt());
        // Key order keeps the lines of an entry together, so a new number starts a new entry, and
        // the first line supplies the fields common to the entry.
        if (out->isEmpty() || out->last().number != number) {
            JournalEntry e;
            e.number = number;
            // Rounding to the nearest millisecond undoes the small error of the stored fraction;
            // truncating could give a time one millisecond early.
            e.at = QDateTime(
                v[Date_jrn].toDate(),
                QTime::fromMSecsSinceStartOfDay(int(std::lround(v[Heure_jrn].toDouble() * 86400000.0))));
            e.author = {v[Usager].toText(), v[Poste].toText(), v[Programme].toText()};
            e.operation = v[Operation].toText();
            e.branch = int(v[Num_succ].toInt());
            e.date = v[Date_trav].toDate();
            e.employee = numberOr(v[Num_emp], -1);
            e.department = numberOr(v[Num_dep], -1);
            e.responsibleBranch = numberOr(v[Succ_rsp], -1);
            e.from = v[Date1].toDate();
            e.to = v[Date2].toDate();
            e.count = numberOr(v[Nombre], -1);
            e.left = numberOr(v[Laisses], -1);
            e.reason = v[Motif].toText();
            out->append(e);
        }
        if (v[Ligne].toInt() > 0) {
            FieldChange c{v[Champ].toText(), v[Avant].toText(), v[Apres].toText()};
            // For a change of a single day, the date stays null and the employee -1 here, since
            // the entry itself holds them.
            if (out->last().from.isValid()) {  // a batch's line names its own day
                c.date = v[Date_trav].toDate();
                c.employee = numberOr(v[Num_emp], -1);
            }
            out->last().changes.append(c);
        }
    }
    return {};
}

}  // namespace chronodex::tables
