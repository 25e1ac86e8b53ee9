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
    // Read with only some of its fields (Selection::fields): the others are blank here, not in
    // the store, so the row must never be written back.
    bool partial = false;
};

}  // namespace chronodex::db
