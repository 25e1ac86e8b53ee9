#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "db/dberror.h"
#include "db/storebackend.h"

namespace chronodex::db {
class AliasStore;
class Database;
}  // namespace chronodex::db

namespace chronodex::maintenance {

enum class CheckStatus { Good, Damaged, NotVerifiable };
enum class CheckAction { Continue, Stop, Repair };
enum class RepairStatus { Repaired, Failed };

// What a rebuild left behind, for the log.
struct RepairOutcome {
    RepairStatus status = RepairStatus::Failed;
    qint64 rowsKept = 0;
    int rowsRefused = 0;
    QString keyviolFile;  // the refused rows, when there were any
    QString error;        // why it failed
};

// Finds the damaged tables of a data folder or of a store on a server and rebuilds them. Every
// table of the catalogue is checked in the catalogue's order; a damaged one is rebuilt after a
// copy of the whole store has been taken into the copy folder (once per run): the data folder's
// "Backup" folder, or for a store on a server the "Backup" folder beside the installation
// settings file. Rows that a unique key refuses go into a "keyviol" file beside that copy, in the
// form `chronodex-cli load` reads back.
//
// A table that cannot be checked because another program keeps the store busy past the wait
// stops the run: the remaining tables are not checked.
//
// The run opens its own connection to the store, so it may run on a worker thread; the events
// are called on that thread.
class TableRepair {
public:
    static constexpr int kDefaultBusyWaitMs = 30000;

    // The folder (or server address) checked. setDatabaseName resolves an alias ("QTA") to it.
    void setDataFolder(const QString& folder) { m_folder = folder; }
    db::DbError setDatabaseName(const db::AliasStore& aliases, const QString& alias);
    QString dataFolder() const { return m_folder; }
    // Where the copy of the store and the keyviol files go; empty: the default above.
    void setCopyFolder(const QString& folder) { m_copyFolder = folder; }
    QString copyFolder() const;
    void setBusyWaitMs(int ms) { m_busyWaitMs = ms; }

    std::function<void(const QString& table)> BeforeTableCheck;
    // May change the action: Repair for a damaged table, Stop for one that cannot be verified.
    std::function<void(const QString& table, CheckStatus status, CheckAction& action)> OnCheckTable;
    std::function<void(const QString& table)> BeforeTableRepair;
    std::function<void(const QString& table, const RepairOutcome& outcome)> OnRepairTable;

    // Checks and repairs every table; an error only when the store cannot be opened.
    db::DbError CheckAllTables();
    // What the last check found (the store's findings for a damaged table).
    const db::TableCheck& lastCheck() const { return m_lastCheck; }
    // The copy of the store taken before the first rebuild of the run; empty when none.
    QString storeCopy() const { return m_storeCopy; }
    // Half-written copies that killed runs left in the copy folder and that this run could not
    // remove, one message each.
    QStringList leftoversNotRemoved() const { return m_leftoversNotRemoved; }

private:
    RepairOutcome rebuild(db::Database& db, const db::TableDef& table, const db::TableCheck& check);
    QString copyStore(db::Database& db, const QString& copy);

    QString m_folder;
    QString m_copyFolder;
    int m_busyWaitMs = kDefaultBusyWaitMs;
    db::TableCheck m_lastCheck;
    QString m_storeCopy;
    QString m_stamp;
    QStringList m_leftoversNotRemoved;
};

}  // namespace chronodex::maintenance
