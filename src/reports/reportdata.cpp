#include "reportdata.h"

#include "db/catalogue.h"

namespace chronodex::reports {

namespace {

// Kept rows per lookup before the oldest are forgotten, so that memory stays bounded.
constexpr int kMaxKeptLookups = 200000;

db::DbError planOf(db::Database& db, const QString& table, const QString& indexName,
                   const db::Condition& where, std::unique_ptr<db::CursorPlan>* plan) {
    const db::TableDef* def = nullptr;
    if (db::DbError e = db::Database::tableDef(table, &def))
        return e;
    const db::IndexDef* index = indexName.isEmpty() ? &def->primary : def->findIndex(indexName);
    if (!index)
        return {db::DbError::Code::UnknownIndex,
                QStringLiteral("Index %1 not found in table %2").arg(indexName, def->fileName)};
    // The leading fields of the unique primary key are served by the primary index.
    if (index->keptByPrimary)
        index = &def->primary;
    if (!db.isOpen())
        return {db::DbError::Code::StoreFailure, QStringLiteral("The data folder is not open")};
    return db.backend().plan(
        db::Selection{def, index->fields, where, index->fields.isEmpty() ? nullptr : index}, plan);
}

}  // namespace

db::DbError ReportRows::open(db::Database& db, const DataSpec& spec) {
    m_started = false;
    m_last.reset();
    m_lookups.clear();
    if (db::DbError e = planOf(db, spec.table, spec.index, spec.where, &m_plan))
        return e;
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
    return m_plan->count(rows);
}

db::DbError ReportRows::find(Lookup& lookup, const db::Row& main, std::shared_ptr<const db::Row>* out) {
    QList<db::Value> key;
    QString text;
    for (int field : lookup.def->keyFields) {
        const db::Value v = field >= 0 && field < main.values.size() ? main.values[field] : db::Value();
        key.append(v);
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
    if (lookup.found.size() >= kMaxKeptLookups)
        lookup.found.clear();
    lookup.found.insert(text, *out);
    return {};
}

db::DbError ReportRows::next(std::shared_ptr<const RowData>* out) {
    out->reset();
    std::optional<db::Row> row;
    const db::DbError e = m_started
                              ? (m_last ? m_plan->fetch(db::Seek::After, &*m_last, &row) : db::DbError())
                              : m_plan->fetch(db::Seek::First, nullptr, &row);
    m_started = true;
    if (e)
        return e;
    m_last = row;
    if (!row)
        return {};
    auto data = std::make_shared<RowData>();
    data->main = std::move(*row);
    for (Lookup& lookup : m_lookups) {
        std::shared_ptr<const db::Row> found;
        if (db::DbError le = find(lookup, data->main, &found))
            return le;
        data->lookups.append(std::move(found));
    }
    *out = std::move(data);
    return {};
}

}  // namespace chronodex::reports
