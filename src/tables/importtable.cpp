/*
 * Turns imported punches into positional Import.DB records and back, and writes them to the store.
 * insert() and queue() share one path: the row fills the reused m_values, fitted() checks it, and
 * it then goes straight to the database or into m_queue. The queue leaves in one go through
 * writeQueued(), or through sendQueued() followed by finishSent(). Both adding methods open the
 * table on first use, because the check needs its definition. The key values come first in a
 * record, which key lookups and markImportRejected() rely on.
 */
#include "importtable.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "calc/timevalue.h"
#include "db/database.h"
#include "db/valuefit.h"

namespace chronodex::tables {

// 06:00 becomes 0.25. Stored rows and lookup keys both convert here, so equal times give equal
// doubles and a lookup can match.
double timeToDays(const QTime& time) {
    return calc::TimeValue::fromQTime(time);
}

QTime daysToTime(double days) {
    return calc::TimeValue::toQTime(days);
}

QList<db::Value> importRowValues(const ImportRow& row) {
    QList<db::Value> v(ImportFieldCount);
    setImportRowValues(row, &v);
    return v;
}

void setImportRowValues(const ImportRow& row, QList<db::Value>* values) {
    // Each of the 14 positions is assigned below, so nothing of the previous row survives in a
    // reused list.
    values->resize(ImportFieldCount);
    db::Value* const v = values->data();  // one check for a shared list, not one per field
    v[Num_succ] = row.Num_succ;
    v[Card_id] = row.Card_id;
    v[Date_trav] = row.Date_trav;
    v[Punch_time] = timeToDays(row.Punch_time);
    v[Code_val] = row.Code_val;
    v[Id] = row.Id;
    v[Security] = row.Security;
    v[DST] = row.DST;
    v[Super_id] = row.Super_id;
    v[Super_code] = row.Super_code;
    v[Field10] = row.Field10;
    v[Field12] = row.Field12;
    v[Field13] = row.Field13;
    v[Field14] = row.Field14;
}

ImportRow importRowFromValues(const QList<db::Value>& v) {
    ImportRow row;
    // A list that is too short gives a default row (null date, Security 1) and no error.
    if (v.size() < ImportFieldCount)
        return row;
    row.Num_succ = int(v[Num_succ].toInt());
    row.Card_id = int(v[Card_id].toInt());
    row.Date_trav = v[Date_trav].toDate();
    row.Punch_time = daysToTime(v[Punch_time].toDouble());
    row.Code_val = int(v[Code_val].toInt());
    row.Id = v[Id].toText();
    row.Security = int(v[Security].toInt());
    row.DST = int(v[DST].toInt());
    row.Super_id = int(v[Super_id].toInt());
    row.Super_code = int(v[Super_code].toInt());
    row.Field10 = v[Field10].toText();
    row.Field12 = v[Field12].toText();
    row.Field13 = v[Field13].toText();
    row.Field14 = v[Field14].toText();
    return row;
}

void sortInKeyOrder(QList<db::Row>* rows) {
    // Comparison follows the order of declaration, so these members must stay in key order. The
    // original position comes last and keeps rows with equal keys in their order.
    struct SortKey {
        qint64 branch, card, date;
        double time;
        qint64 code, rid;
        qsizetype row;
        auto operator<=>(const SortKey&) const = default;
    };
    std::vector<SortKey> keys;
    keys.reserve(size_t(rows->size()));
    for (qsizetype i = 0; i < rows->size(); ++i) {
        const QList<db::Value>& v = rows->at(i).values;
        keys.push_back({v[Num_succ].toInt(), v[Card_id].toInt(), v[Date_trav].toDate().toJulianDay(),
                        v[Punch_time].toDouble(), v[Code_val].toInt(), rows->at(i).rid, i});
    }
    // Rows read through an index that starts with the date come as one run in key order for each
    // date: two runs (a date and the next) merge in one pass, where sorting would compare each
    // row some fifteen times.
    const auto secondRun = std::is_sorted_until(keys.begin(), keys.end());
    // Cards 10, 20 of one date followed by 10, 20 of the next make two runs, merged into 10, 10,
    // 20, 20. A third run falls through to the full sort.
    if (secondRun != keys.end() && std::is_sorted(secondRun, keys.end()))
        std::inplace_merge(keys.begin(), secondRun, keys.end());
    else if (secondRun != keys.end())
        std::sort(keys.begin(), keys.end());
    QList<db::Row> sorted;
    sorted.reserve(rows->size());
    for (const SortKey& k : keys)
        sorted.append(std::move((*rows)[k.row]));
    *rows = std::move(sorted);
}

QList<db::Value> importKeyValues(const ImportKey& key) {
    return {key.Num_succ, key.Card_id, key.Date_trav, timeToDays(key.Punch_time), key.Code_val};
}

ImportTable::ImportTable(db::Database& db)
    : m_db(db), m_table(db, QStringLiteral("Import.DB")), m_values{0, QList<db::Value>(ImportFieldCount)} {}

db::DbError ImportTable::open() {
    return m_table.open();
}

// Does not open the table, unlike insert(). A false means absence only when *error holds no
// failure.
bool ImportTable::contains(const ImportKey& key, db::DbError* error) {
    return m_table.findKey(importKeyValues(key), error);
}

db::DbError ImportTable::fitted(QList<db::Value>* values) {
    // The numbers are 32 bits like their fields and a time is a fraction of the day: only the
    // date and the texts can fail to fit, and only they are checked.
    const db::TableDef& def = m_table.def();
    // A text field added to the table must be listed here too, or it goes to the store unchecked.
    for (int field : {int(Date_trav), int(Id), int(Field10), int(Field12), int(Field13), int(Field14)})
        if (db::DbError e = db::fitValue(def, field, (*values)[field]))
            return e;
    return {};
}

db::DbError ImportTable::insert(const ImportRow& row) {
    if (!m_table.isOpen())
        if (db::DbError e = open())
            return e;
    setImportRowValues(row, &m_values.values);
    if (db::DbError e = fitted(&m_values.values))
        return e;
    // insertRow() can leave the new row's id in the row it is given, so the reused row goes back
    // to 0.
    m_values.rid = 0;
    return m_db.insertRow(m_table.def(), m_values);
}

db::DbError ImportTable::queue(const ImportRow& row) {
    if (!m_table.isOpen())
        if (db::DbError e = open())
            return e;
    setImportRowValues(row, &m_values.values);
    if (db::DbError e = fitted(&m_values.values))
        return e;
    // The queued row keeps its own values: filling m_values for the next row detaches the shared
    // list.
    m_queue.append(db::Row{0, m_values.values});
    return {};
}

db::DbError ImportTable::writeQueued(QList<bool>* written, qsizetype* done) {
    written->clear();
    *done = 0;
    if (m_queue.isEmpty())
        return {};
    const db::DbError e = m_db.insertNewRows(m_table.def(), m_queue, written, done);
    // Cleared after a failure too, so rows after *done have to be queued again to be written.
    m_queue.clear();
    return e;
}

bool ImportTable::queueingPays() const {
    return m_db.isOpen() && m_db.backend().writesNewRowsFasterTogether();
}

void ImportTable::sendQueued() {
    // The exchange hands the whole list over and leaves an empty one, which queue() can fill
    // meanwhile.
    if (!m_queue.isEmpty())
        m_db.sendNewRows(m_table.def(), std::exchange(m_queue, {}));
}

db::DbError ImportTable::finishSent(QList<bool>* written, qsizetype* done) {
    return m_db.finishNewRows(written, done);
}

db::DbError markImportRejected(db::Table& import, const QList<db::Value>& record) {
    const QString mark = QStringLiteral("E");
    if (record.size() < ImportFieldCount || record[Field14].toText() == mark)
        return {};
    db::DbError error;
    // The first five values are the primary key. A failed lookup returns its own error; a row that
    // is simply gone becomes NoRecord.
    if (!import.findKey(record.mid(0, 5), &error))
        return error ? error
                     : db::DbError{db::DbError::Code::NoRecord,
                                   QStringLiteral("Un poinçon importé a disparu pendant qu'il était marqué")};
    if (db::DbError e = import.edit())
        return e;
    if (db::DbError e = import.setValue(Field14, mark)) {
        import.cancel();
        return e;
    }
    return import.post();
}

}  // namespace chronodex::tables
