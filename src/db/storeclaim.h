#pragma once

#include "dberror.h"

namespace chronodex::db {

// Sole use of a data folder's store, held while a restore puts a copy in its place: nobody else
// has the store open, and nobody can open it until the claim is released (its destructor).
class StoreClaim {
public:
    virtual ~StoreClaim() = default;
    // Puts the contents of `restoredFile` (a complete store written in the same folder) in place
    // of the store's, in one step, once it has passed the checks of the verification; a file that
    // fails them is refused (DamagedStore) and the store stays as it was. A store in place gets the
    // restored pages under its own locks, so that a program of another kind that has it open
    // sees them; only where there is no store yet does the file itself take its place. The
    // restored file is gone when this succeeds.
    virtual DbError replaceWith(const QString& restoredFile) = 0;
};

}  // namespace chronodex::db
