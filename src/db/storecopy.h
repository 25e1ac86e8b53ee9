#pragma once

#include <QString>
#include <functional>

#include "dberror.h"

namespace chronodex::db {

class StoreBackend;

// Copies every table of the catalogue from one store to another, of either kind: the source is
// read as of one moment while other programs may write to it, the target is written in one
// transaction and must have its tables empty (they are made when missing). Each table's rows
// keep their order and are loaded as a bulk load (StoreBackend::beginBulkLoad), which holds
// each target table for this program alone until the commit; the counts read and written are
// compared before the target commits, so a copy is complete or nothing of it is kept. `progress` hears each
// table as it is done.
using CopyProgress = std::function<void(const QString& table, std::int64_t rows)>;
DbError copyStoreTables(StoreBackend& from, StoreBackend& to, const CopyProgress& progress = {});

}  // namespace chronodex::db
