#pragma once

#include <QString>

#include "db/dberror.h"

namespace chronodex::db {
class AliasStore;
}

namespace chronodex::core {

// The work of the alias window without its window.
namespace aliasediting {

// A folder may become the data folder only when it holds the tables.
bool folderHoldsTables(const QString& folder);

enum class Outcome { Changed, Created, Failed };

// Points an alias at a folder and saves the store: an existing alias gets the single parameter
// line "PATH=" + folder (one that named a server store takes `driver` too); a missing one is
// added with `driver` ("PARADOX", "DBASE").
Outcome applyFolder(db::AliasStore& aliases, const QString& name, const QString& folder,
                    const QString& driver, db::DbError* error);

// Points an alias at a PostgreSQL database named by `address`
// ("postgresql://user@server:port/database"; a password is refused, the server's own means
// provide it). The database must answer and hold the tables before the alias is changed; the
// alias then gets the driver POSTGRESQL and its parameter lines.
Outcome applyServer(db::AliasStore& aliases, const QString& name, const QString& address, db::DbError* error);

// The message shown before the program ends after a new alias.
inline QString restartMessage() {
    return QStringLiteral("Chronodex va se fermer. Il faut redemarrer Chronodex pour continuer");
}

}  // namespace aliasediting

}  // namespace chronodex::core
