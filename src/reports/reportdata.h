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
// lookups. Every read goes through the data engine's prepared selections; the rows found by a
// lookup are kept, since a report asks for the same card or department again and again.
class ReportRows {
public:
    db::DbError open(db::Database& db, const DataSpec& spec);
    // The next row; null after the last.
    db::DbError next(std::shared_ptr<const RowData>* row);
    db::DbError count(std::int64_t* rows);

private:
    struct Lookup {
        const LookupDef* def = nullptr;
        std::unique_ptr<db::CursorPlan> plan;
        QHash<QString, std::shared_ptr<const db::Row>> found;
    };
    db::DbError find(Lookup& lookup, const db::Row& main, std::shared_ptr<const db::Row>* out);

    std::unique_ptr<db::CursorPlan> m_plan;
    std::vector<Lookup> m_lookups;
    std::optional<db::Row> m_last;
    bool m_started = false;
};

}  // namespace chronodex::reports
