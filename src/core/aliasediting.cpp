#include "aliasediting.h"

#include "db/aliasstore.h"
#include "db/database.h"
#include "db/storeaddress.h"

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

Outcome applyServer(db::AliasStore& aliases, const QString& name, const QString& address,
                    db::DbError* error) {
    db::StoreAddress parsed;
    if ((*error = db::StoreAddress::parse(address, &parsed)))
        return Outcome::Failed;
    {
        db::Database store;
        if ((*error = store.open(address)))
            return Outcome::Failed;
        if ((*error = store.checkTable(QStringLiteral("System.db"))))
            return Outcome::Failed;
    }
    if ((*error = aliases.load()))
        return Outcome::Failed;
    const bool existed = aliases.exists(name);
    aliases.setServerAlias(name, parsed.aliasParams());
    if ((*error = aliases.save()))
        return Outcome::Failed;
    return existed ? Outcome::Changed : Outcome::Created;
}

}  // namespace chronodex::core::aliasediting
