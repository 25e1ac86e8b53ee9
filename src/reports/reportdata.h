#pragma once

#include <QHash>
#include <memory>
#include <optional>

#include "db/database.h"
#include "db/dberror.h"
#include "db/storebackend.h"
#include "reportdefinition.h"

namespace chronodex::reports {

// The rows of a report's main table in its order, one at a time, each with the rows of its
// lookups. The selection is read in parts of at most a few thousand rows, each part one
// statement (a range of the chunk fields), so that memory stays bounded and the store walks
// each part once. The rows found by a lookup are kept, since a report asks for the same card or
// department again and again.
class ReportRows {
public:
    db::DbError open(db::Database& db, const DataSpec& spec);
    // The next row; null after the last.
    db::DbError next(std::shared_ptr<const RowData>* row);
    db::DbError count(std::int64_t* rows);

private:
    // A range of one chunk field, under equalities on the chunk fields before it.
    struct Range {
        int level = 0;
        qint64 low = 0;
        qint64 high = 0;
        db::Condition fixed;
    };
    db::DbError nextChunk(bool* done);
    db::Condition rangeCondition(const Range& r) const;
    db::DbError fullRange(int level, const db::Condition& fixed, qint64* low, qint64* high);
    struct Lookup {
        const LookupDef* def = nullptr;
        std::unique_ptr<db::CursorPlan> plan;
        QHash<QString, std::shared_ptr<const db::Row>> found;
    };
    db::DbError find(Lookup& lookup, const db::Row& main, std::shared_ptr<const db::Row>* out);

    db::Database* m_db = nullptr;
    const DataSpec* m_spec = nullptr;
    const db::TableDef* m_def = nullptr;
    const db::IndexDef* m_index = nullptr;
    QList<int> m_chunkFields;
    std::unique_ptr<db::CursorPlan> m_plan;
    std::vector<Lookup> m_lookups;
    std::vector<Range> m_pending;  // a stack: the next range on top
    QList<db::Row> m_chunk;
    qsizetype m_position = 0;
    bool m_started = false;
};

}  // namespace chronodex::reports
