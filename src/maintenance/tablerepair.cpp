#include "tablerepair.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <QRandomGenerator>
#include <QRegularExpression>

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include "fileio/posixcompat.h"

#include "db/aliasstore.h"
#include "db/catalogue.h"
#include "db/database.h"
#include "db/enginemessages.h"
#include "db/installationsettings.h"
#include "fileio/filereplace.h"
#include "fileio/leftoverfiles.h"
#include "keyviolfile.h"

namespace chronodex::maintenance {

namespace {

// The name a copy of the store has while it is written: "chronodex-20270103-004500.sqlite.0a1b2c3d.part".
QString temporaryCopyName(const QString& copy) {
    return copy +
           QStringLiteral(".%1.part").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

bool isTemporaryCopy(const QString& name) {
    static const QRegularExpression pattern(
        QStringLiteral("^chronodex-[0-9]{8}-[0-9]{6}\\.sqlite\\.[0-9a-f]{8}\\.part$"));
    return pattern.match(name).hasMatch();
}

}  // namespace

db::DbError TableRepair::setDatabaseName(const db::AliasStore& aliases, const QString& alias) {
    if (!aliases.exists(alias))
        return {db::DbError::Code::AliasMissing, db::messages::unknownAlias(alias)};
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
    m_stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    // What a killed repair left half-written goes first.
    m_leftoversNotRemoved = fileio::LeftoverFiles::removeUnused(copyFolder(), &isTemporaryCopy);
    db::Database db;
    if (db::DbError e = db.openForMaintenance(m_folder))
        return e;
    for (const db::TableDef& table : db::Catalogue::tables()) {
        if (table.dbase)
            continue;
        if (BeforeTableCheck)
            BeforeTableCheck(table.fileName);
        db::TableCheck check;
        if (db::DbError e = db.checkTableStorage(table, m_busyWaitMs, &check)) {
            // The check itself failed: the table is as good as unverifiable.
            check.status = db::TableCheck::Status::Busy;
            check.findings = {e.message};
        }
        m_lastCheck = check;
        CheckStatus status = CheckStatus::Good;
        CheckAction action = CheckAction::Continue;
        if (check.status == db::TableCheck::Status::Damaged) {
            status = CheckStatus::Damaged;
            action = CheckAction::Repair;
        } else if (check.status == db::TableCheck::Status::Busy) {
            status = CheckStatus::NotVerifiable;
            action = CheckAction::Stop;
        }
        if (OnCheckTable)
            OnCheckTable(table.fileName, status, action);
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

// The copy is written under a temporary name, marked in use, and takes its own name only once
// it is whole: a killed run leaves no copy that looks complete, and the next run removes it.
QString TableRepair::copyStore(db::Database& db, const QString& copy) {
    QString temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 10; ++attempt) {
        temporary = temporaryCopyName(copy);
        fd = ::open(QFile::encodeName(temporary).constData(),
                    O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0 && !fileio::LeftoverFiles::markInUse(fd)) {
            ::close(fd);
            fd = -1;
        } else if (fd < 0 && errno != EEXIST) {
            break;
        }
    }
    if (fd < 0)
        return db::messages::cannotCreateFile(copy);
    QString error;
    if (db::DbError e = db.snapshotStore(temporary))
        error = e.message;
    else if (int failure = 0; !fileio::replaceFile(temporary, copy, &failure))
        error = db::messages::cannotCreateFile(copy) + QLatin1Char(' ') +
                QString::fromLocal8Bit(std::strerror(failure));
    if (!error.isEmpty()) {
        QFile::remove(temporary);
        QFile::remove(temporary + QStringLiteral("-journal"));
    }
    // A copy of a server store is written through a connection of ours, which leaves its lock file.
    QFile::remove(temporary + QStringLiteral("-lock"));
    ::close(fd);
    return error;
}

RepairOutcome TableRepair::rebuild(db::Database& db, const db::TableDef& table, const db::TableCheck& check) {
    RepairOutcome outcome;
    const QDir backupFolder(copyFolder());
    if (m_storeCopy.isEmpty()) {
        // No table is rebuilt before the store as it was is kept.
        if (!QDir().mkpath(backupFolder.path())) {
            outcome.error = db::messages::cannotCreateFolder(backupFolder.path());
            return outcome;
        }
        const QString copy = backupFolder.filePath(QStringLiteral("chronodex-%1.sqlite").arg(m_stamp));
        if (QString error = copyStore(db, copy); !error.isEmpty()) {
            outcome.error = error;
            return outcome;
        }
        m_storeCopy = copy;
    }
    db::TableRebuild rebuilt;
    if (db::DbError e = db.rebuildTable(table, check, &rebuilt)) {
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
            outcome.keyviolFile.clear();
        }
    }
    return outcome;
}

}  // namespace chronodex::maintenance
