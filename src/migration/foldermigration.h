#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>

#include "db/database.h"
#include "migrationreport.h"

namespace chronodex::migration {

// How one table went.
struct TableOutcome {
    QString fileName;  // the catalogue's spelling: "punch.DB"
    QString path;      // the Paradox file read
    qint64 read = 0;
    qint64 stored = 0;
    qint64 refused = 0;
    bool failed = false;
    QString error;  // why the table failed; nothing of it was stored
};

// A table of the catalogue and the files of the folder that bear its name in any case.
struct FoundTable {
    const db::TableDef* table = nullptr;
    QStringList paths;
};

// Carries the Paradox tables of a folder into a store, table by table, each in one
// transaction that replaces what the store's table held. A table that cannot be read whole is
// reported and skipped; values and rows that the store refuses go into the report.
class FolderMigration {
public:
    explicit FolderMigration(db::Database& target);

    // The tables of the suite found in `folder` (any case of their names, whatever kind of
    // entry bears it), in catalogue order.
    static QList<FoundTable> tablesIn(const QString& folder);
    static bool holdsParadoxTables(const QString& folder) { return !tablesIn(folder).isEmpty(); }
    // Opens the store of `dataFolder`, making the folder and the store when missing.
    static db::DbError openStore(const QString& dataFolder, db::Database& db);
    // Makes a new store in `dataFolder`; when that fails (a full disk), nothing of it is left,
    // so that the next run makes it again instead of taking it for a store.
    static db::DbError createStore(const QString& dataFolder);

    // Whether the target may be written: a store that holds punch days is replaced only when
    // asked (setReplace), so that years of work are never overwritten by mistake.
    void setReplace(bool replace) { m_replace = replace; }
    db::DbError checkTarget();

    void setReaderProgram(const QString& program) { m_readerProgram = program; }
    void setSilenceLimitMs(int ms) { m_silenceLimitMs = ms; }

    // Called before each table (0-based position among `count`), while it is read (records read
    // so far of those announced) and after it.
    std::function<void(const QString& table, int position, int count)> onTableStarted;
    std::function<void(qint64 read, qint64 announced)> onRecordsRead;
    std::function<void(const TableOutcome& outcome)> onTableDone;
    // May be called from another thread: the table being read is rolled back and the run ends.
    void requestStop() { m_stop = true; }

    // Migrates every table found in `folder`; false when the target may not be written, when
    // no table was found, or when any table failed (see outcomes()).
    bool run(const QString& folder);
    QString error() const { return m_error; }
    const QList<TableOutcome>& outcomes() const { return m_outcomes; }
    const MigrationReport& report() const { return m_report; }

private:
    TableOutcome migrateTable(const db::TableDef& table, const QString& path);
    TableOutcome twoSpellings(const FoundTable& found);
    static void removeNewStore(const QString& dataFolder);

    db::Database& m_db;
    bool m_replace = false;
    QString m_readerProgram;
    int m_silenceLimitMs = 20000;
    std::atomic<bool> m_stop{false};
    bool migrateTables(const QString& folder);

    QString m_error;
    QList<TableOutcome> m_outcomes;
    MigrationReport m_report;
};

}  // namespace chronodex::migration
