#include "aliasediting.h"

#include "db/aliasstore.h"
#include "db/database.h"

namespace chronodex::core::aliasediting {

bool folderHoldsTables(const QString& folder) {
    return !folder.isEmpty() && db::Database::holdsStore(folder);
}

Outcome applyFolder(db::AliasStore& aliases, const QString& name, const QString& folder,
                    const QString& driver, db::DbError* error) {
    // Another program may have changed the store since it was read: start from the file.
    // A store that cannot be read is left alone rather than saved over with one alias.
    if ((*error = aliases.load()))
        return Outcome::Failed;
    const bool existed = aliases.exists(name);
    aliases.setFolderAlias(name, folder, driver);
    *error = aliases.save();
    if (*error)
        return Outcome::Failed;
    return existed ? Outcome::Changed : Outcome::Created;
}

}  // namespace chronodex::core::aliasediting
