#include "conversiondates.h"

#include "db/readscope.h"

namespace chronodex::punch {

namespace {

using db::Condition;

constexpr int kBatch = 4096;

Condition employeesOf(const db::PeriodChoice& period) {
    return Condition::between(QStringLiteral("Num_emp"), period.firstEmployee, period.lastEmployee);
}

}  // namespace

ConversionDates::ConversionDates(db::Database& db)
    : m_import(db, QStringLiteral("Import.DB")),
      m_punch(db, QStringLiteral("punch.DB")),
      m_hrsdept(db, QStringLiteral("Hrsdept.DB")),
      m_retard(db, QStringLiteral("Retard.DB")) {}

db::DbError ConversionDates::open(const db::PeriodChoice& period, const QDate& last) {
    m_period = period;
    m_last = last;
    m_tardinessDates.clear();
    for (db::Table* t : {&m_import, &m_punch, &m_hrsdept, &m_retard})
        if (db::DbError e = t->open())
            return e;
    // Each seek reads the first date of its table's order from a date on: the date index of the
    // imported punches, the primary keys (branch, then date) of punch days and department hours.
    if (db::DbError e = m_import.setIndexName(QStringLiteral("ixImportDateTrav")))
        return e;
    if (db::DbError e = m_import.setReadFields({QStringLiteral("Date_trav")}))
        return e;
    if (db::DbError e = m_punch.setReadFields({QStringLiteral("Date_trav")}))
        return e;
    if (db::DbError e = m_hrsdept.setReadFields({QStringLiteral("Date_per")}))
        return e;
    if (db::DbError e = m_retard.setReadFields({QStringLiteral("Date_ret")}))
        return e;
    if (!period.firstDate.isValid() || !last.isValid() || last < period.firstDate)
        return {};
    const Condition tardiness = Condition::eq(QStringLiteral("Num_succ"), period.branch) &&
                                employeesOf(period) &&
                                Condition::between(QStringLiteral("Date_ret"), period.firstDate, last);
    if (db::DbError e = m_retard.setFilter(tardiness))
        return e;
    // The tardiness dates are read in batches from one state of the store.
    db::ReadScope scope(m_retard.database());
    QList<db::Row> rows;
    if (db::DbError e = m_retard.readRows(0, kBatch, &rows))
        return e;
    const int dateField = m_retard.fieldIndex(QStringLiteral("Date_ret"));
    while (!rows.isEmpty()) {
        for (const db::Row& row : std::as_const(rows))
            m_tardinessDates.insert(row.values[dateField].toDate());
        const db::Row anchor = rows.last();
        if (db::DbError e = m_retard.readRowsNear(anchor, true, kBatch, &rows))
            return e;
    }
    return {};
}

db::DbError ConversionDates::firstDate(db::Table& table, const QString& dateField, const Condition& where,
                                       const QDate& from, const QDate& to, std::optional<QDate>* out) {
    out->reset();
    if (db::DbError e = table.setFilter(where && Condition::between(dateField, from, to)))
        return e;
    if (db::DbError e = table.first())
        return e;
    if (table.hasRecord())
        *out = table.value(dateField).toDate();
    return {};
}

db::DbError ConversionDates::next(const QDate& from, std::optional<QDate>* out) {
    out->reset();
    if (!from.isValid() || from > m_last)
        return {};
    // The seeks of the four tables read one state of the store.
    db::ReadScope scope(m_import.database());
    const Condition branch = Condition::eq(QStringLiteral("Num_succ"), m_period.branch);
    std::optional<QDate> found;
    const auto take = [out](const std::optional<QDate>& date) {
        if (date && (!*out || *date < **out))
            *out = date;
    };
    // A date reads the punches of the day after it too: the day before the first punch is a
    // date to convert.
    if (db::DbError e = firstDate(m_import, QStringLiteral("Date_trav"),
                                  branch && Condition::eq(QStringLiteral("Id"), QStringLiteral("@")), from,
                                  m_last.addDays(1), &found))
        return e;
    if (found)
        take(std::max(from, found->addDays(-1)));
    const QDate to = *out ? **out : m_last;
    if (db::DbError e = firstDate(m_punch, QStringLiteral("Date_trav"), branch && employeesOf(m_period), from,
                                  to, &found))
        return e;
    take(found);
    if (db::DbError e = firstDate(m_hrsdept, QStringLiteral("Date_per"), branch && employeesOf(m_period),
                                  from, *out ? **out : m_last, &found))
        return e;
    take(found);
    if (const auto t = m_tardinessDates.lower_bound(from); t != m_tardinessDates.end() && *t <= m_last)
        take(*t);
    return {};
}

}  // namespace chronodex::punch
