#pragma once

#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>

#include "db/database.h"
#include "db/dberror.h"
#include "pagesink.h"
#include "reportdefinition.h"

namespace chronodex::reports {

struct LayoutControl {
    // Set from another thread to stop between two rows.
    const std::atomic<bool>* cancel = nullptr;
    // Rows read so far and the rows of the selection, now and then.
    std::function<void(std::int64_t done, std::int64_t total)> progress;
};

struct LayoutResult {
    db::DbError error;
    bool cancelled = false;  // by the control, or by a sink that refused a page
    int pages = 0;
    std::int64_t rows = 0;
};

// Reads a report's rows through the data engine and lays them out into pages, which go to the
// sink one by one as they are finished: memory holds the page being filled and the rows of one
// group that is kept together, never the whole report.
LayoutResult layoutReport(db::Database& db, const ReportDefinition& report, const ReportEnvironment& env,
                          PageSink& sink, const LayoutControl& control = {});

}  // namespace chronodex::reports
