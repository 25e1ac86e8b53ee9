/*
 * Delivers the rows of a report's main table one at a time, each with the rows its lookups find.
 * Without chunk fields the whole selection is read at once. With them, the range of the first
 * field is halved until a piece holds few enough rows, and a single value that is still too big is
 * divided on the next field. The ranges still to read wait on a stack with the lowest on top. Rows
 * are opened first and then fetched until a null row marks the end.
 */
#include "reportdata.h"

#include <limits>

#include "db/catalogue.h"
#include "db/enginemessages.h"
#include "db/readscope.h"

namespace chronodex::reports {

namespace {

// Kept rows per lookup before the oldest are forgotten, so that memory stays bounded.
constexpr int kMaxKeptLookups = 200000;

// Builds the plan behind the main rows, each chunk and each lookup. An empty index name means the
// primary key, while a name the table does not have is an error.
db::DbError planOf(db::Database& db, const QString& table, const QString& indexName,
                   const db::Condition& where, std::unique_ptr<db::CursorPlan>* plan) {
    const db::TableDef* def = nullptr;
    if (db::DbError e = db::Database::tableDef(table, &def))
        return e;
    const db::IndexDef* index = indexName.isEmpty() ? &def->primary : def->findIndex(indexName);
    if (!index)
        return {db::DbError::Code::UnknownIndex, db::messages::unknownIndex(indexName, def->fileName)};
    // The leading fields of the unique primary key are served by the primary index.
    if (index->keptByPrimary)
        index = &def->primary;
    if (!db.isOpen())
        return {db::DbError::Code::StoreFailure, db::messages::storeNotOpen()};
    return db.plan(db::Selection{def, index->order, where, index->fields.isEmpty() ? nullptr : index}, plan);
}

}  // namespace

// Resets everything, so one object can be opened again for another report. The database and the
// spec are kept by pointer, and so is each lookup definition inside the spec: both must outlive
// the reading.
db::DbError ReportRows::open(db::Database& db, const DataSpec& spec) {
    m_db = &db;
    m_spec = &spec;
    m_started = false;
    m_pending.clear();
    m_chunk.clear();
    m_position = 0;
    m_lookups.clear();
    m_chunkFields.clear();
    if (db::DbError e = planOf(db, spec.table, spec.index, spec.where, &m_plan))
        return e;
    if (db::DbError e = db::Database::tableDef(spec.table, &m_def))
        return e;
    for (const QString& name : spec.chunkFields) {
        const int field = m_def->fieldIndex(name);
        // An unknown name is treated as a text field and so ends in the same error. Only integers
        // and dates can be halved as number ranges.
        const db::FieldType type = field >= 0 ? m_def->fields[field].type : db::FieldType::Alpha;
        if (type != db::FieldType::Long && type != db::FieldType::Date)
            return {
                db::DbError::Code::UnknownField,
                QStringLiteral(
                    "Le champ %1 ne peut pas découper les lignes de %2 : il faut un champ entier ou date.")
                    .arg(name, m_def->fileName)};
        m_chunkFields.append(field);
    }
    for (const LookupDef& def : spec.lookups) {
        Lookup lookup;
        lookup.def = &def;
        if (db::DbError e = planOf(db, def.table, def.index, {}, &lookup.plan))
            return e;
        m_lookups.push_back(std::move(lookup));
    }
    return {};
}

db::DbError ReportRows::count(std::int64_t* rows) {
    // Counts through the plan of the whole selection, whatever has been read so far.
    return m_plan->count(rows);
}

db::DbError ReportRows::find(Lookup& lookup, const db::Row& main, std::shared_ptr<const db::Row>* out) {
    QList<db::Value> key;
    QString text;
    for (int field : lookup.def->keyFields) {
        // A key field the main row does not have is looked up as a null value.
        const db::Value v = field >= 0 && field < main.values.size() ? main.values[field] : db::Value();
        key.append(v);
        // The separator keeps composite keys apart: without it, (1, 23) and (12, 3) would both
        // read "123".
        text += v.debugText() + QChar(0x1f);
    }
    const auto kept = lookup.found.constFind(text);
    if (kept != lookup.found.cend()) {
        *out = *kept;
        return {};
    }
    std::optional<db::Row> row;
    if (db::DbError e = lookup.plan->find(key, &row))
        return e;
    *out = row ? std::make_shared<const db::Row>(std::move(*row)) : nullptr;
    // At the limit the whole map is emptied. Rows already handed out stay alive through their
    // shared pointers.
    if (lookup.found.size() >= kMaxKeptLookups)
        lookup.found.clear();
    // A miss is stored too, as a null pointer, so an absent key is searched in the store once and
    // not for every row.
    lookup.found.insert(text, *out);
    return {};
}

namespace {

// Dates become Julian day numbers, so that integers and dates share the same halving arithmetic;
// the function below turns them back.
qint64 rangeValue(const db::Value& v, db::FieldType type) {
    return type == db::FieldType::Date ? v.toDate().toJulianDay() : v.toInt();
}

db::Value fieldValue(qint64 v, db::FieldType type) {
    if (type == db::FieldType::Date)
        return QDate::fromJulianDay(v);
    return std::int64_t(v);
}

}  // namespace

db::Condition ReportRows::rangeCondition(const Range& r) const {
    const int field = m_chunkFields[r.level];
    const db::FieldType type = m_def->fields[field].type;
    const QString& name = m_def->fields[field].name;
    // The fixed part carries the equalities of the chunk fields already narrowed to one value; the
    // range applies to the current field only.
    return r.fixed && db::Condition::between(name, fieldValue(r.low, type), fieldValue(r.high, type));
}

db::DbError ReportRows::fullRange(int level, const db::Condition& fixed, qint64* low, qint64* high) {
    // Under the equalities of the fields before it, the chunk field leads the order: the first
    // and last rows bound it.
    std::unique_ptr<db::CursorPlan> plan;
    if (db::DbError e = planOf(*m_db, m_spec->table, m_spec->index, m_spec->where && fixed, &plan))
        return e;
    std::optional<db::Row> first, last;
    if (db::DbError e = plan->fetch(db::Seek::First, nullptr, &first))
        return e;
    if (db::DbError e = plan->fetch(db::Seek::Last, nullptr, &last))
        return e;
    // No rows: a low end above the high end tells the caller that there is nothing to read.
    if (!first || !last) {
        *low = 1;
        *high = 0;
        return {};
    }
    const int field = m_chunkFields[level];
    const db::FieldType type = m_def->fields[field].type;
    *low = rangeValue(first->values[field], type);
    *high = rangeValue(last->values[field], type);
    // Under a descending index the first row holds the highest value.
    if (*low > *high)
        std::swap(*low, *high);
    return {};
}

db::DbError ReportRows::nextChunk(bool* done) {
    // The bounds, counts and rows of one chunk come from one state of the store.
    db::ReadScope scope(*m_db);
    m_chunk.clear();
    m_position = 0;
    if (!m_started) {
        m_started = true;
        if (m_chunkFields.isEmpty()) {
            *done = false;
            return m_plan->fetchAll(&m_chunk);
        }
        Range all;
        if (db::DbError e = fullRange(0, {}, &all.low, &all.high))
            return e;
        // An empty selection queues nothing, and the loop below then reports the end.
        if (all.low <= all.high)
            m_pending.push_back(all);
    }
    while (!m_pending.empty()) {
        const Range r = m_pending.back();
        m_pending.pop_back();
        const db::Condition where = rangeCondition(r);
        std::unique_ptr<db::CursorPlan> plan;
        if (db::DbError e = planOf(*m_db, m_spec->table, m_spec->index, m_spec->where && where, &plan))
            return e;
        std::int64_t rows = 0;
        if (db::DbError e = plan->count(&rows))
            return e;
        // Halving can produce ranges that fall in a gap of the data; they are skipped without a
        // read.
        if (rows == 0)
            continue;
        const bool lastLevel = r.level + 1 >= m_chunkFields.size();
        // A single value of the last chunk field is read whole even above the row limit, since
        // nothing is left to divide it by.
        if (rows <= m_spec->chunkRows || (r.low == r.high && lastLevel)) {
            *done = false;
            return plan->fetchAll(&m_chunk);
        }
        if (r.low == r.high) {
            // One value holds too many rows: divide it on the next chunk field.
            const int field = m_chunkFields[r.level];
            Range inner;
            inner.level = r.level + 1;
            inner.fixed = r.fixed && db::Condition::eq(m_def->fields[field].name,
                                                       fieldValue(r.low, m_def->fields[field].type));
            // The new range runs between the bounds found under this one value, not those of the
            // whole table.
            if (db::DbError e = fullRange(inner.level, inner.fixed, &inner.low, &inner.high))
                return e;
            if (inner.low <= inner.high)
                m_pending.push_back(inner);
            continue;
        }
        // The range 1 to 10 splits into 1 to 5 and 6 to 10. Even 4 to 5 becomes 4 to 4 and 5 to 5,
        // so the ranges keep shrinking and the loop ends. Halving the difference avoids the
        // overflow that adding both ends could cause.
        const qint64 middle = r.low + (r.high - r.low) / 2;
        Range upper = r, lower = r;
        lower.high = middle;
        upper.low = middle + 1;
        // The upper half goes on the stack first so that the lower half is taken next, which
        // delivers the chunks in ascending order.
        m_pending.push_back(upper);
        m_pending.push_back(lower);
    }
    *done = true;
    return {};
}

db::DbError ReportRows::next(std::shared_ptr<const RowData>* out) {
    // Cleared first, so the caller holds a null row both at the end and after an error.
    out->reset();
    while (m_position >= m_chunk.size()) {
        if (m_started && m_chunkFields.isEmpty())
            return {};  // the whole selection was one read
        bool done = false;
        if (db::DbError e = nextChunk(&done))
            return e;
        if (done)
            return {};
    }
    auto data = std::make_shared<RowData>();
    // The row is moved out of the chunk, as each position is visited once.
    data->main = std::move(m_chunk[m_position++]);
    for (Lookup& lookup : m_lookups) {
        std::shared_ptr<const db::Row> found;
        if (db::DbError le = find(lookup, data->main, &found))
            return le;
        // A lookup that found nothing still adds a null entry, so that positions in the list match
        // the order of the spec's lookups.
        data->lookups.append(std::move(found));
    }
    *out = std::move(data);
    return {};
}

}  // namespace chronodex::reports
