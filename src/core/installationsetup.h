#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include "db/aliasstore.h"
#include "db/dberror.h"

namespace chronodex::core {

// Making a new installation: a data folder with its tables and the two language records, an
// export folder with its poin01.dbf, the aliases QTA and QTA Export when they are missing, and
// on request the demo installation.
struct InstallationSetup {
    // The data folder, or the address of an empty database on a PostgreSQL server
    // ("postgresql://user@host:port/database"), which then needs an export folder.
    QString dataFolder;
    QString exportFolder;  // empty: "export" beside the data folder's tables
    bool demo = false;
    QDate today = QDate::currentDate();  // the demo's two weeks end before this date

    // Lines that say what was made, for the command line.
    db::DbError run(db::AliasStore& aliases, QStringList* report) const;
};

}  // namespace chronodex::core
