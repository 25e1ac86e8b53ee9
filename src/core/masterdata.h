#pragma once

#include <QDate>
#include <QObject>
#include <QStringList>
#include <memory>

#include "db/aliasstore.h"
#include "db/database.h"
#include "db/dateformat.h"
#include "db/periodchoice.h"
#include "db/table.h"
#include "languagerecords.h"

namespace chronodex::core {

// The shared data module: created once per program and handed to whoever needs it. It finds
// the data folder through the alias QTA, keeps the system record and the record of the current
// language open for the whole run, carries the values that pass between windows (the period
// selection, the report title, the export kind) and owns the installation's date format.
class TMasterData : public QObject {
    Q_OBJECT
public:
    // Creation: sets IsWow64; when the alias QTA exists, opens the shared tables, builds the
    // weekday names and applies the date format.
    explicit TMasterData(db::AliasStore& aliases, QObject* parent = nullptr);
    ~TMasterData() override;

    // The period the user chose, filled by the period dialog; its title is the report title
    // ("Heures originales" or "Heures rectifiées").
    db::PeriodChoice selection;

    QString ExportKind;  // "PC", "52", "T" or "F"
    // Set by the main window from System.db Lang_id at start and after a language change; the
    // report engine's windows speak it.
    ReportLanguage reportLanguage = ReportLanguage::French;
    QString DateFormatText;
    QString DataFolder;
    QStringList WeekdayNames;  // Sunday first
    bool IsWow64 = false;

    // True when an alias named exactly "QTA" exists; sets DataFolder from its first parameter
    // line with every "PATH=" removed.
    bool AliasQTAExist();
    bool AliasQTAExportExist() const;
    // Opens System.db, then Lang.DB linked to it on Lang_id. On an engine error the tables
    // stay closed, lastError() tells why and aliasWindowWanted() is set.
    db::DbError OpenTables();
    void CloseTables();
    // Closes and reopens System.db, then applies the date format (after a window wrote it).
    db::DbError MasterReset();
    void WeekdayList();
    void Dateformat();
    // On this platform: whether the running system is 64-bit (see docs/architecture.md).
    static bool IsWindows64();

    db::AliasStore& aliases() { return m_aliases; }
    db::Database& database() { return m_db; }
    db::Table& TblSystem() { return *m_system; }
    db::Table& TblSysLang() { return *m_lang; }
    const db::DateFormat& dateFormat() const { return m_dateFormat; }
    bool tablesOpen() const { return m_system && m_system->isOpen(); }
    bool aliasWindowWanted() const { return m_aliasWindowWanted; }
    const db::DbError& lastError() const { return m_lastError; }

    // The caption of a Lang.DB field in the current language; empty when there is none.
    QString caption(const QString& field) const;

    // Reads the period selection back from the system record, as a program does that runs
    // without the period dialog. The title stays.
    void loadSelectionFromSystem();

signals:
    // The shared tables could not be opened: the alias window should be offered.
    void tablesUnavailable(const QString& message);
    // The store behind database() is about to close (alias change, backup, repair): every cursor
    // opened on it must be closed now, for its statements die with the connection.
    void storeClosing();
    // database() is open again, perhaps on another data folder: cursors may be opened anew.
    void storeReopened();

private:
    db::AliasStore& m_aliases;
    db::Database m_db;
    std::unique_ptr<db::Table> m_system;
    std::unique_ptr<db::Table> m_lang;
    db::DateFormat m_dateFormat;
    db::DbError m_lastError;
    bool m_aliasWindowWanted = false;
};

}  // namespace chronodex::core
