/*
 * Checks the store's tables one after another and rebuilds the damaged ones, while callbacks watch
 * and can steer. CheckAllTables() turns a check's result into a status and a proposed action,
 * which OnCheckTable may replace before it is carried out. rebuild() saves the whole store once,
 * rebuilds the table and writes its refused rows to a file. The two share m_storeCopy and m_stamp,
 * which must be renewed at the start of a run: a leftover copy path would make rebuild() skip the
 * save.
 */
#include "tablerepair.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include "db/aliasstore.h"
#include "db/catalogue.h"
#include "db/database.h"
#include "db/installationsettings.h"
#include "keyviolfile.h"

namespace chronodex::maintenance {

db::DbError TableRepair::setDatabaseName(const db::AliasStore& aliases, const QString& alias) {
    if (!aliases.exists(alias))
        return {db::DbError::Code::AliasMissing, QStringLiteral("Unknown database alias: %1").arg(alias)};
    return aliases.storeLocation(alias, &m_folder);
}

QString TableRepair::copyFolder() const {
    if (!m_copyFolder.isEmpty())
        return m_copyFolder;
    // A store on a server has no folder of its own on this machine.
    if (db::Database::isServerStore(m_folder))
        return QFileInfo(db::installationSettingsPath()).absoluteDir().filePath(QStringLiteral("Backup"));
    return QDir(m_folder).filePath(QStringLiteral("Backup"));
}

db::DbError TableRepair::CheckAllTables() {
    m_storeCopy.clear();
    // One stamp serves the whole run, so the store's copy and its keyviol files carry the same
    // suffix.
    m_stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    db::Database db;
    if (db::DbError e = db.openForMaintenance(m_folder))
        return e;
    for (const db::TableDef& table : db::Catalogue::tables()) {
        // Tables marked dbase are passed over before the first event, so a log has no line for
        // them.
        if (table.dbase)
            continue;
        if (BeforeTableCheck)
            BeforeTableCheck(table.fileName);
        db::TableCheck check;
        if (db::DbError e = db.backend().checkTable(table, m_busyWaitMs, &check)) {
            // The check itself failed: the table is as good as unverifiable.
            check.status = db::TableCheck::Status::Busy;
            check.findings = {e.message};
        }
        // Stored before the event, so that an OnCheckTable handler can read this table's findings
        // through lastCheck().
        m_lastCheck = check;
        CheckStatus status = CheckStatus::Good;
        CheckAction action = CheckAction::Continue;
        if (check.status == db::TableCheck::Status::Damaged) {
            status = CheckStatus::Damaged;
            action = CheckAction::Repair;
        } else if (check.status == db::TableCheck::Status::Busy) {
            status = CheckStatus::NotVerifiable;
            // Stop is a proposal too: a handler that sets Continue lets the run go on to the next
            // table.
            action = CheckAction::Stop;
        }
        if (OnCheckTable)
            OnCheckTable(table.fileName, status, action);
        // Repair takes effect only with the Damaged status; set for another status it does nothing
        // and the loop goes on.
        if (status == CheckStatus::Damaged && action == CheckAction::Repair) {
            if (BeforeTableRepair)
                BeforeTableRepair(table.fileName);
            const RepairOutcome outcome = rebuild(db, table, check);
            if (OnRepairTable)
                OnRepairTable(table.fileName, outcome);
        } else if (action == CheckAction::Stop) {
            break;
        }
    }
    return {};
}

RepairOutcome TableRepair::rebuild(db::Database& db, const db::TableDef& table, const db::TableCheck& check) {
    // The outcome starts as Failed, so the early returns below need to set just the error. The
    // caller reports it and moves on to the next table.
    RepairOutcome outcome;
    const QDir backupFolder(copyFolder());
    if (m_storeCopy.isEmpty()) {
        // No table is rebuilt before the store as it was is kept.
        if (!QDir().mkpath(backupFolder.path())) {
            outcome.error = QStringLiteral("Cannot create the folder %1").arg(backupFolder.path());
            return outcome;
        }
        const QString copy = backupFolder.filePath(QStringLiteral("chronodex-%1.sqlite").arg(m_stamp));
        if (db::DbError e = db.snapshotStore(copy)) {
            outcome.error = e.message;
            return outcome;
        }
        // Set only once the snapshot has succeeded: after a failed one it stays empty, and the
        // next damaged table tries the copy again.
        m_storeCopy = copy;
    }
    db::TableRebuild rebuilt;
    if (db::DbError e = db.backend().rebuildTable(table, check, &rebuilt)) {
        outcome.error = e.message;
        return outcome;
    }
    outcome.status = RepairStatus::Repaired;
    outcome.rowsKept = rebuilt.rowsKept;
    outcome.rowsRefused = int(rebuilt.refused.size());
    if (!rebuilt.refused.isEmpty()) {
        outcome.keyviolFile =
            backupFolder.filePath(QStringLiteral("keyviol-%1-%2.csv").arg(table.sqlName, m_stamp));
        if (QString error = writeKeyviolFile(outcome.keyviolFile, table, rebuilt.refused); !error.isEmpty()) {
            // The table is sound, but the refused rows exist only in the copy of the store now.
            outcome.error = error;
            // The status stays Repaired; an empty name beside a refused count makes RepairLog
            // point to the store's copy instead of a file.
            outcome.keyviolFile.clear();
        }
    }
    return outcome;
}

}  // namespace chronodex::maintenance
