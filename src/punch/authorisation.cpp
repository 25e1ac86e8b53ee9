/*
 * Walks a branch's selected clock transactions in key order and gives each its own database
 * transaction: find the card and its model, derive the work date, locate the punch day, apply the
 * code to a copy of its values, then recalculate and store it. Calculate() must first open the
 * tables and load the closed dates, since applyRecord() and its helpers rely on both. Cards,
 * models and punch day keys are shared between records while the store's transaction mark stays
 * the same; the counters and the journal entry gather the outcome.
 */
#include "authorisation.h"

#include "authorisationcode.h"
#include "calc/timevalue.h"
#include "tables/importtable.h"

namespace chronodex::punch {

namespace {
using db::Condition;
using tables::ImportField;

// The most punch days whose keys the pass keeps (a long period of a large branch would hold
// millions): past it, those read are let go and read again as their dates come.
constexpr qsizetype kKeptDays = 500000;
}  // namespace

Authorisation::Authorisation(db::Database& db, QObject* parent)
    : QObject(parent),
      m_db(db),
      m_lookup(db),
      m_import(db, QStringLiteral("Import.DB")),
      m_mark(db, QStringLiteral("Import.DB")),
      m_punch(db, QStringLiteral("punch.DB")),
      m_retard(db, QStringLiteral("Retard.DB")),
      m_hrsdept(db, QStringLiteral("Hrsdept.DB")),
      m_dates(db, QStringLiteral("punch.DB")),
      m_journal(db) {
    m_engine.setTrailEnabled(false);
}

bool Authorisation::Calculate() {
    m_wanted = false;
    m_cancelled = false;
    m_read = m_applied = m_rejected = m_outside = 0;
    m_leftClosed.clear();
    m_entry = {};
    m_entry.operation = tables::JournalOperation::Authorisation;
    m_entry.branch = m_period.branch;
    m_entry.from = m_period.firstDate;
    m_entry.to = m_period.lastDate;
    m_lastError.clear();
    const auto fail = [this](const db::DbError& e) {
        m_lastError = e.message;
        return false;
    };
    // Import.DB and punch.DB each have two table objects: m_import holds the index and filter of
    // the selection while m_mark does the marking, and m_dates reads keys by date without moving
    // m_punch.
    for (db::Table* t : {&m_import, &m_mark, &m_punch, &m_retard, &m_hrsdept, &m_dates})
        if (db::DbError e = t->open())
            return fail(e);
    // Card number and primary key are enough for readDayKeys(), so reading a whole date does not
    // fetch full punch records.
    QStringList dayKeyFields = {QStringLiteral("Num_car")};
    for (int f : m_dates.def().primary.fields)
        dayKeyFields.append(m_dates.def().fields[f].name);
    if (db::DbError e = m_dates.setReadFields(dayKeyFields))
        return fail(e);
    if (db::DbError e = m_lookup.open())
        return fail(e);

    // The branch's own first model decides, as for the automatic run after the conversion.
    db::DbError error;
    const StoredModel* first = m_lookup.firstModelOfBranch(m_period.branch, &error);
    if (error)
        return fail(error);
    m_wanted = first && first->CAuthorisation;
    // An empty mark matches nothing, so the first record drops whatever an earlier run left in the
    // lookups.
    m_lookupMark.reset();
    // Having nothing to do counts as success, whether the pass is not wanted or a period date is
    // invalid.
    if (!m_wanted || !m_period.firstDate.isValid() || !m_period.lastDate.isValid())
        return true;
    if (db::DbError e = m_closed.load(m_db, m_period.branch, m_period.firstDate, m_period.lastDate))
        return fail(e);

    // The day after the period is selected too, because its punches before the new-day hour belong
    // to the last work date. For 1 to 31 March the filter runs to 1 April, and applyRecord()
    // passes over the surplus.
    const Condition records =
        Condition::eq(QStringLiteral("Num_succ"), m_period.branch) &&
        Condition::eq(QStringLiteral("Id"), "A") &&
        Condition::between(QStringLiteral("Date_trav"), m_period.firstDate, m_period.lastDate.addDays(1));
    // Read through the kind's index: in key order the store would read every punch the branch
    // ever imported to find the transactions. They are applied in key order.
    if (db::DbError e = m_import.setIndexName(QStringLiteral("ixImportPunchTime")))
        return fail(e);
    if (db::DbError e = m_import.setFilter(records))
        return fail(e);
    QList<db::Row> rows;
    if (db::DbError e = m_import.fetchAll(&rows))
        return fail(e);
    tables::sortInKeyOrder(&rows);
    for (const db::Row& row : std::as_const(rows)) {
        ++m_read;
        if (db::DbError e = applyRecord(row.values))
            return fail(e);
        emit recordDone();
        // Nothing of the record just handled is pending here, so stopping is clean; finishBatch()
        // is reached only once every selected record went through.
        if (m_progress && !m_progress(m_read, int(rows.size()))) {
            m_cancelled = true;
            m_lastError = QStringLiteral("Le passage des autorisations a été arrêté.");
            return false;
        }
    }
    if (db::DbError e = m_journal.finishBatch(m_entry, int(m_leftClosed.size())))
        return fail(e);
    return true;
}

// Writes inside the caller's open transaction, so the mark lasts only if the caller commits.
db::DbError Authorisation::markRejected(const QList<db::Value>& record) {
    ++m_rejected;
    return tables::markImportRejected(m_mark, record);
}

// An error returned here ends the pass. A record that is rejected, outside the period or on a
// closed date returns none, and the pass goes on.
db::DbError Authorisation::applyRecord(const QList<db::Value>& record) {
    using namespace calc::TimeValue;
    db::Transaction transaction(m_db);
    if (transaction.beginError())
        return transaction.beginError();
    // Each record reads the cards and models as they are now: those read for the records before
    // stand when nobody wrote to the store since the last of them committed (this pass writes
    // neither), and are read again otherwise.
    const std::optional<std::uint64_t> mark = m_db.transactionMark();
    if (!mark || mark != m_lookupMark) {
        m_lookup.clear();
        m_dayKeys.clear();
        m_dayKeyCount = 0;
    }
    // Set again only by a commit, so a record that ends without one makes the next record read
    // cards, models and day keys afresh.
    m_lookupMark.reset();
    // The mark is taken after the commit so that this record's own writes do not count as a change
    // by somebody else.
    const auto commit = [&]() -> db::DbError {
        if (db::DbError e = transaction.commit())
            return e;
        m_lookupMark = m_db.transactionMark();
        return {};
    };
    const auto reject = [&]() -> db::DbError {
        if (db::DbError e = markRejected(record))
            return e;
        return commit();
    };

    const int cardNumber = int(record[ImportField::Card_id].toInt());
    db::DbError error;
    const StoredCard* card = m_lookup.card(m_period.branch, cardNumber, &error);
    if (error)
        return error;
    if (!card)
        return reject();
    // The card's model gives the new-day hour here; PopulateFields() takes the rules from the
    // model named in the punch day.
    const StoredModel* model = m_lookup.model(m_period.branch, card->Model, &error);
    if (error)
        return error;
    if (!model)
        return reject();

    // The work date by the new-day hour; the records that belong to the days around the period
    // are not this pass's business.
    const QDate date = record[ImportField::Date_trav].toDate();
    // With a new-day hour of 05:00, a punch at 03:00 on the 12th belongs to the 11th; one at
    // exactly 05:00 stays on the 12th.
    const bool early = fromDays(record[ImportField::Punch_time].toDouble()) < fromDays(model->Hrs_nou);
    // For a period from the 10th to the 12th, this drops the early punches of the 10th, which
    // belong to the 9th, and those of the 13th that are not early.
    if ((date == m_period.firstDate && early) || (date == m_period.lastDate.addDays(1) && !early)) {
        ++m_outside;
        return {};
    }
    const QDate workDate = early ? date.addDays(-1) : date;
    if (m_closed.isClosed(workDate)) {
        // Each date is listed once however many records it has, so the journal's "left" figure
        // counts dates, not records.
        if (!m_leftClosed.contains(workDate))
            m_leftClosed.append(workDate);
        return {};
    }

    bool found = false;
    if (db::DbError e = moveToDayOfCard(workDate, cardNumber, &found))
        return e;
    if (!found)
        return reject();

    // The code works on a copy, so a refused code leaves the record under m_punch untouched.
    QList<db::Value> values = m_punch.currentRow().values;
    if (!AuthorisationCode::apply(int(record[ImportField::Super_code].toInt()),
                                  record[ImportField::Code_val].toInt(), values))
        return reject();
    if (db::DbError e = PopulateFields(values, *card))
        return e;
    // The journal is written before the commit and m_applied moves after it: the third applied
    // record writes 3 while m_applied is still 2, and a failed commit is not counted.
    m_entry.count = m_applied + 1;
    m_entry.left = int(m_leftClosed.size());
    if (db::DbError e = m_journal.recordBatch(m_entry))
        return e;
    if (db::DbError e = commit())
        return e;
    ++m_applied;
    return {};
}

db::DbError Authorisation::readDayKeys(const QDate& workDate) {
    // Checked before reading, so the total may pass the bound by the days of the last date read.
    if (m_dayKeyCount > kKeptDays) {
        m_dayKeys.clear();
        m_dayKeyCount = 0;
    }
    const Condition date = Condition::eq(QStringLiteral("Num_succ"), m_period.branch) &&
                           Condition::eq(QStringLiteral("Date_trav"), workDate);
    if (db::DbError e = m_dates.setFilter(date))
        return e;
    QList<db::Row> days;
    if (db::DbError e = m_dates.fetchAll(&days))
        return e;
    const int card = m_dates.fieldIndex(QStringLiteral("Num_car"));
    // The entry is created even when the date has no punch days, which keeps later records from
    // querying that date again.
    QHash<int, QList<db::Value>>& keys = m_dayKeys[workDate];
    keys.reserve(days.size());
    // From the last day to the first: a card's first day in key order is the one kept.
    for (qsizetype i = days.size() - 1; i >= 0; --i) {
        QList<db::Value> key;
        for (int f : m_dates.def().primary.fields)
            key.append(days[i].values[f]);
        // insert() replaces an existing key: if rows 0 and 2 share a card, row 2 goes in first and
        // row 0 then overwrites it.
        keys.insert(int(days[i].values[card].toInt()), std::move(key));
    }
    m_dayKeyCount += days.size();
    return {};
}

db::DbError Authorisation::moveToDayOfCard(const QDate& workDate, int cardNumber, bool* found) {
    *found = false;
    if (!m_dayKeys.contains(workDate))
        if (db::DbError e = readDayKeys(workDate))
            return e;
    const QHash<int, QList<db::Value>>& keys = m_dayKeys[workDate];
    const auto key = keys.constFind(cardNumber);
    // A card without a day is no error; the caller sees found still false and rejects the record.
    if (key == keys.constEnd())
        return {};
    db::DbError error;
    *found = m_punch.findKey(*key, &error);
    return error;
}

// Needs m_punch positioned on the day that the values came from, and an open transaction, since it
// rewrites three tables.
db::DbError Authorisation::PopulateFields(QList<db::Value>& values, const StoredCard& card) {
    const calc::PunchDayRecord day = punchDayFromValues(values);
    db::DbError error;
    // The day's own model gives the rules.
    const StoredModel* model = m_lookup.model(day.Num_succ, values[PunchCol::Modele].toText(), &error);
    if (error)
        return error;
    m_engine.evaluate(day, model ? &model->rules : nullptr, &card.calc);
    const calc::PunchDayResults& results = m_engine.results();

    // The day's old tardiness and department-hours records go first: removing them after the
    // inserts would take the new ones too, and a recalculation may yield none.
    const Condition branchEmployee = Condition::eq(QStringLiteral("Num_succ"), day.Num_succ) &&
                                     Condition::eq(QStringLiteral("Num_emp"), day.Num_emp);
    if (db::DbError e = m_db.removeWhere(
            m_retard.def(), Condition::eq(QStringLiteral("Date_ret"), day.Date_trav) && branchEmployee,
            nullptr))
        return e;
    if (db::DbError e = m_db.removeWhere(
            m_hrsdept.def(), Condition::eq(QStringLiteral("Date_per"), day.Date_trav) && branchEmployee,
            nullptr))
        return e;
    if (const std::optional<calc::TardinessRecord> late = m_engine.tardinessRecord())
        if (db::DbError e = insertRecord(m_db, m_retard.def(), tardinessValues(*late)))
            return e;

    values[PunchCol::Hrs_prime] = results.premiumHours;
    values[PunchCol::Hrs_trav] = results.workedHours;
    if (db::DbError e = m_punch.edit())
        return e;
    // Only fields that differ are set, covering both the code's changes and the recalculated
    // hours.
    for (int f = 0; f < PunchCol::Count; ++f) {
        if (m_punch.value(f) == values[f])
            continue;
        if (db::DbError e = m_punch.setValue(f, values[f])) {
            m_punch.cancel();
            return e;
        }
    }
    // On failure the edit is cancelled so that m_punch is not left in edit state.
    if (db::DbError e = m_punch.post()) {
        m_punch.cancel();
        return e;
    }
    if (const std::optional<calc::DeptHoursRecord> hours = m_engine.deptHoursRecord())
        if (db::DbError e = insertRecord(m_db, m_hrsdept.def(), deptHoursValues(*hours)))
            return e;
    return {};
}

}  // namespace chronodex::punch
