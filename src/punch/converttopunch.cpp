#include "converttopunch.h"

#include <algorithm>
#include <optional>

#include "calc/timevalue.h"
#include "conversiondates.h"
#include "handcorrection.h"
#include "tables/importtable.h"

namespace chronodex::punch {

namespace {

using db::Condition;
using tables::ImportField;

const QString kCancelled = QStringLiteral("La conversion a été annulée.");

db::DbError cancelledError() {
    return {db::DbError::Code::StoreFailure, kCancelled};
}

}  // namespace

ConvertToPunch::ConvertToPunch(db::Database& db, QObject* parent)
    : QObject(parent),
      m_db(db),
      m_today(QDate::currentDate()),
      m_lookup(db),
      m_import(db, QStringLiteral("Import.DB")),
      m_mark(db, QStringLiteral("Import.DB")),
      m_punch(db, QStringLiteral("punch.DB")),
      m_retard(db, QStringLiteral("Retard.DB")),
      m_hrsdept(db, QStringLiteral("Hrsdept.DB")),
      m_journal(db) {
    m_engine.setTrailEnabled(false);
}

bool ConvertToPunch::Convert() {
    m_counters = {};
    m_carried = {};
    m_cancelled = false;
    m_leftClosed.clear();
    m_datesWorked = 0;
    m_lastError.clear();
    for (db::Table* t : {&m_import, &m_mark, &m_punch, &m_retard, &m_hrsdept}) {
        if (db::DbError e = t->open()) {
            m_lastError = e.message;
            return false;
        }
    }
    if (db::DbError e = m_lookup.open()) {
        m_lastError = e.message;
        return false;
    }
    if (db::DbError e = m_import.setIndexName(QStringLiteral("ixImportDateTrav"))) {
        m_lastError = e.message;
        return false;
    }
    // Of each punch the conversion uses its key (the order it works in and the lookup that marks
    // a rejected punch) and its mark: nothing else is read.
    if (db::DbError e = m_import.setReadFields({QStringLiteral("Num_succ"), QStringLiteral("Card_id"),
                                                QStringLiteral("Date_trav"), QStringLiteral("Punch_time"),
                                                QStringLiteral("Code_val"), QStringLiteral("Field14")})) {
        m_lastError = e.message;
        return false;
    }
    // Today and later dates are never converted.
    const QDate last = std::min(m_period.lastDate, m_today.addDays(-1));
    ConversionDates dates(m_db);
    if (db::DbError e = dates.open(m_period, last)) {
        m_lastError = e.message;
        return false;
    }
    if (db::DbError e = m_closed.load(m_db, m_period.branch, m_period.firstDate, last)) {
        m_lastError = e.message;
        return false;
    }
    m_entry = {};
    m_entry.operation = tables::JournalOperation::Conversion;
    m_entry.branch = m_period.branch;
    m_entry.from = m_period.firstDate;
    m_entry.to = m_period.lastDate;
    for (QDate from = m_period.firstDate; from.isValid() && from <= last;) {
        std::optional<QDate> next;
        if (db::DbError e = dates.next(from, &next)) {
            m_lastError =
                QStringLiteral("%1 (date de travail %2)").arg(e.message, from.toString(Qt::ISODate));
            return false;
        }
        // The dates passed over hold nothing: converting them changes nothing, and they count as
        // converted as they always have.
        const QDate d = next.value_or(last.addDays(1));
        m_counters.dates += int(from.daysTo(d));
        if (!next)
            break;
        from = d.addDays(1);
        if (m_closed.isClosed(d)) {
            m_leftClosed.append(d);
            continue;
        }
        const Counters before = m_counters;
        if (db::DbError e = convertDate(d)) {
            // The date rolled back: its counts go with it.
            m_counters = before;
            m_lastError =
                e.message == kCancelled
                    ? e.message
                    : QStringLiteral("%1 (date de travail %2)").arg(e.message, d.toString(Qt::ISODate));
            return false;
        }
        ++m_counters.dates;
        ++m_datesWorked;
        emit dateConverted(d);
    }
    if (db::DbError e = m_journal.finishBatch(m_entry, int(m_leftClosed.size()))) {
        m_lastError = e.message;
        return false;
    }
    return true;
}

db::DbError ConvertToPunch::clearDate(const QDate& date) {
    const Condition employees =
        Condition::between(QStringLiteral("Num_emp"), m_period.firstEmployee, m_period.lastEmployee);
    const Condition branch = Condition::eq(QStringLiteral("Num_succ"), m_period.branch);
    const struct {
        db::Table* table;
        const char* dateField;
    } targets[] = {{&m_punch, "Date_trav"}, {&m_retard, "Date_ret"}, {&m_hrsdept, "Date_per"}};
    for (const auto& t : targets) {
        const Condition where = Condition::eq(QString::fromLatin1(t.dateField), date) && branch && employees;
        if (t.table == &m_punch) {
            // The days with a hand correction go first, and come back from their removal for the
            // journal; nearly every date has none, so nothing else is read or handed back.
            QList<int> fields{PunchCol::Num_emp};
            fields.append(QList<int>(kHandSetFields.begin(), kHandSetFields.end()));
            QList<QList<db::Value>> removed;
            if (db::DbError e = m_db.removeReturning(t.table->def(), where && handCorrected(t.table->def()),
                                                     fields, &removed))
                return e;
            m_replaced.clear();
            for (const QList<db::Value>& day : std::as_const(removed))
                m_replaced.append({int(day[0].toInt()), handSetText(t.table->def(), day.constData() + 1)});
            // A removal gives its rows in the store's own order; the journal names them by employee.
            std::sort(m_replaced.begin(), m_replaced.end(),
                      [](const Replaced& a, const Replaced& b) { return a.employee < b.employee; });
        }
        if (db::DbError e = m_db.removeWhere(t.table->def(), where, nullptr))
            return e;
    }
    return {};
}

db::DbError ConvertToPunch::markRejected(db::Row& punch) {
    ++m_counters.rejected;
    const QString mark = QStringLiteral("E");
    // Marked with the date's other records (writeRecords); a punch marked already stays as it is.
    if (punch.values.value(ImportField::Field14).toText() != mark)
        m_records.rejected.append(punch.values.mid(0, m_mark.def().primary.fields.size()));
    // The punch as read stays true to the store, should it serve the next date.
    punch.values[ImportField::Field14] = mark;
    return {};
}

db::DbError ConvertToPunch::convertDate(const QDate& date) {
    db::Transaction transaction(m_db);
    if (transaction.beginError())
        return transaction.beginError();
    // When nobody wrote to the store since the previous date committed, the cards it read and
    // its punches of this date stand as they were read: they are not read again.
    const std::optional<std::uint64_t> mark = m_db.transactionMark();
    const bool carried = mark && m_carried.mark == mark && m_carried.date == date;
    QList<db::Row> rows;
    if (carried) {
        rows = std::move(m_carried.punches);
    } else {
        m_lookup.clear();
        if (db::DbError e = m_lookup.loadCards(m_period.branch))
            return e;
    }
    m_carried = {};
    m_daysOfDate = 0;
    m_keysOfDate.clear();
    m_records = {};
    if (db::DbError e = clearDate(date))
        return e;

    const QDate nextDate = date.addDays(1);
    const Condition nextDatePunches = Condition::eq(QStringLiteral("Date_trav"), nextDate);
    const Condition punches =
        Condition::eq(QStringLiteral("Num_succ"), m_period.branch) &&
        Condition::eq(QStringLiteral("Id"), "@") &&
        (carried ? nextDatePunches : (Condition::eq(QStringLiteral("Date_trav"), date) || nextDatePunches));
    if (db::DbError e = m_import.setFilter(punches))
        return e;
    if (db::DbError e = fetchPunches(&rows))
        return e;

    using namespace calc::TimeValue;
    Msecs newDay = 0;  // a card whose model is missing keeps the previous one's
    Group group;
    bool grouping = false;
    db::DbError error;
    // The punches of a card come one after another: its card and model are looked up once.
    std::optional<int> lookedUp;
    const StoredCard* card = nullptr;
    const StoredModel* model = nullptr;
    for (db::Row& row : rows) {
        ++m_counters.punches;
        const int cardNumber = int(row.values[ImportField::Card_id].toInt());
        if (lookedUp != cardNumber) {
            card = m_lookup.card(m_period.branch, cardNumber, &error);
            if (error)
                return error;
            model = card ? m_lookup.model(m_period.branch, card->Model, &error) : nullptr;
            if (error)
                return error;
            lookedUp = cardNumber;
        }
        if (!card) {
            if (db::DbError e = markRejected(row))
                return e;
            continue;
        }
        if (model)
            newDay = fromDays(model->Hrs_nou);

        const QDate punchDate = row.values[ImportField::Date_trav].toDate();
        const double punchTime = row.values[ImportField::Punch_time].toDouble();
        const Msecs at = fromDays(punchTime);
        const bool belongs = (punchDate == date && at >= newDay) || (punchDate == nextDate && at < newDay);
        if (!belongs)
            continue;

        if (!grouping || cardNumber != group.cardNumber) {
            if (grouping && group.included)
                if (db::DbError e = writeGroup(date, group))
                    return e;
            if (db::DbError e = startGroup(date, cardNumber, *card, &group))
                return e;
            grouping = true;
            if (!group.included)
                if (db::DbError e = markRejected(row))
                    return e;
        }
        group.punches.add(punchTime);
    }
    if (grouping && group.included)
        if (db::DbError e = writeGroup(date, group))
            return e;
    if (db::DbError e = writeRecords())
        return e;

    m_entry.count = m_counters.punchDays;
    m_entry.left = int(m_leftClosed.size());
    if (db::DbError e = m_journal.recordBatch(m_entry))
        return e;
    for (const Replaced& day : std::as_const(m_replaced))
        if (db::DbError e = m_journal.recordReplaced(m_entry, date, day.employee, day.fields))
            return e;

    Carried next;
    next.date = nextDate;
    for (db::Row& row : rows)
        if (row.values[ImportField::Date_trav].toDate() == nextDate)
            next.punches.append(std::move(row));
    if (db::DbError e = transaction.commit())
        return e;
    next.mark = m_db.transactionMark();
    if (next.mark)
        m_carried = std::move(next);
    return {};
}

db::DbError ConvertToPunch::writeRecords() {
    const struct {
        const db::Table* table;
        QList<db::Row>* rows;
    } writes[] = {{&m_punch, &m_records.punchDays},
                  {&m_retard, &m_records.tardiness},
                  {&m_hrsdept, &m_records.deptHours}};
    for (const auto& w : writes)
        if (db::DbError e = m_db.insertRows(w.table->def(), *w.rows))
            return e;
    if (db::DbError e =
            m_db.setFieldByKeys(m_mark.def(), ImportField::Field14, QStringLiteral("E"), m_records.rejected))
        return e;
    m_records = {};
    return {};
}

db::DbError ConvertToPunch::fetchPunches(QList<db::Row>* rows) {
    // The date index reads just the dates asked for; walking the key's order would read every
    // punch the branch ever imported, once for each date. The groups form in key order: the
    // punches read join those carried from the previous date, each run in key order already.
    QList<db::Row> read;
    if (db::DbError e = m_import.fetchAll(rows->isEmpty() ? rows : &read))
        return e;
    rows->append(std::move(read));
    tables::sortInKeyOrder(rows);
    return {};
}

db::DbError ConvertToPunch::startGroup(const QDate& date, int cardNumber, const StoredCard& card,
                                       Group* group) {
    ++m_counters.groups;
    *group = Group();
    group->cardNumber = cardNumber;
    group->card = &card;
    db::DbError error;
    group->model = m_lookup.model(m_period.branch, card.Model, &error);
    if (error)
        return error;
    const bool inRange = card.Num_emp >= m_period.firstEmployee && card.Num_emp <= m_period.lastEmployee;
    // A second group of one employee, department and responsible branch on the same date (two
    // cards, say) would take the same punch-day key: the first one stays. The date's days of the
    // employees in range were cleared, so the only days with such a key are this run's.
    group->included = inRange && !m_keysOfDate.contains({card.Succ_rsp, card.Num_emp, card.Num_dep});
    return {};
}

db::DbError ConvertToPunch::writeGroup(const QDate& date, const Group& group) {
    const StoredCard& card = *group.card;
    const StoredModel* model = group.model;
    NewPunchDay n;
    calc::PunchDayRecord& d = n.day;
    d.Num_succ = m_period.branch;
    d.Date_trav = date;
    d.Succ_rsp = card.Succ_rsp;
    d.Num_emp = card.Num_emp;
    d.Num_dep = card.Num_dep;
    d.CDin_30 = card.CDin_30;
    d.CDin_paye = card.CDin_paye;
    d.CDin_paye2 = card.CDin_paye2;
    if (model) {
        d.CProfil_deb = model->CHrs_deb_emp;
        d.CProfil_fin = model->CHrs_fin_emp;
        d.Min_av = model->Min_av;
        d.Min_ap = model->Min_ap;
        d.Deb_arrond = model->Deb_arrond;
        d.Fin_arrond = model->Fin_arrond;
    }
    const PunchGroup::Closed closed = group.punches.close(model && model->CFj_auto);
    PunchGroup::placeSlots(closed, d);
    d.Pcn_manque = closed.Pcn_manque;
    n.finJourWritten = closed.finJourWritten;
    n.Modele = card.Model;
    n.Num_car = group.cardNumber;
    n.CExclure = card.CExclure;

    m_engine.evaluate(d, model ? &model->rules : nullptr, &card.calc);
    const calc::PunchDayResults& results = m_engine.results();
    if (results.hrsTravWritten)
        n.Hrs_trav = results.workedHours;
    if (results.hrsPrimeWritten)
        n.Hrs_prime = results.premiumHours;

    if (db::DbError e = addRecord(m_punch.def(), punchDayValues(n), &m_records.punchDays))
        return e;
    m_keysOfDate.insert({card.Succ_rsp, card.Num_emp, card.Num_dep});
    if (const std::optional<calc::TardinessRecord> late = m_engine.tardinessRecord())
        if (db::DbError e = addRecord(m_retard.def(), tardinessValues(*late), &m_records.tardiness))
            return e;
    if (const std::optional<calc::DeptHoursRecord> hours = m_engine.deptHoursRecord())
        if (db::DbError e = addRecord(m_hrsdept.def(), deptHoursValues(*hours), &m_records.deptHours))
            return e;
    ++m_counters.punchDays;
    ++m_daysOfDate;
    if (m_progress && !m_progress(date, m_daysOfDate)) {
        m_cancelled = true;
        return cancelledError();
    }
    return {};
}

}  // namespace chronodex::punch
