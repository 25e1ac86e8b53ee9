#pragma once

#include "dberror.h"

namespace chronodex::db {

// Sole use of a data folder's store, held while a restore puts a copy in its place: nobody else
// has the store open, and nobody can open it until the claim is released (its destructor).
class StoreClaim {
public:
    virtual ~StoreClaim() = default;
    // Puts `restoredFile` (a complete store written in the same folder) in place of the store in
    // one step; the old store's companion files go first, so that nothing of the old state is
    // replayed onto the restored one.
    virtual DbError replaceWith(const QString& restoredFile) = 0;
};

}  // namespace chronodex::db
