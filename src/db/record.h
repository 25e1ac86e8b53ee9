#pragma once

#include <QList>
#include <cstdint>

#include "value.h"

namespace chronodex::db {

// One stored record: its values in field order and the store's own row id, which keeps
// records with equal index values apart.
struct Row {
    std::int64_t rid = 0;
    QList<Value> values;
};

}  // namespace chronodex::db
