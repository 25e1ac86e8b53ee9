/*
 * Keeps one database connection with two linked cursors, the system record and the language record
 * that follows its Lang_id, and signals others before and after that connection changes.
 * OpenTables() starts with CloseTables(), so it also serves to move to another store. DataFolder
 * must be set first, which AliasQTAExist() does. Captions and the date format are then read from
 * the open cursors.
 */
#include "masterdata.h"

#include <QSysInfo>

namespace chronodex::core {

TMasterData::TMasterData(db::AliasStore& aliases, QObject* parent) : QObject(parent), m_aliases(aliases) {
    IsWow64 = IsWindows64();
    // Nobody can be connected to the signals during construction, so the creator has to ask
    // aliasWindowWanted() or lastError() afterwards.
    if (AliasQTAExist()) {
        // A failure is kept in lastError() and told through tablesUnavailable().
        static_cast<void>(OpenTables());
        WeekdayList();
        Dateformat();
    }
}

TMasterData::~TMasterData() {
    CloseTables();
}

bool TMasterData::AliasQTAExist() {
    for (const QString& name : m_aliases.names()) {
        if (name == QLatin1String("QTA")) {
            // The data folder, or the address of the store on a server.
            DataFolder = m_aliases.path(name);
            return true;
        }
    }
    return false;
}

bool TMasterData::AliasQTAExportExist() const {
    return m_aliases.exists(QStringLiteral("QTA Export"));
}

db::DbError TMasterData::OpenTables() {
    CloseTables();
    m_aliasWindowWanted = false;
    m_lastError = m_db.open(DataFolder);
    if (!m_lastError) {
        m_system = std::make_unique<db::Table>(m_db, QStringLiteral("System.db"));
        m_lang = std::make_unique<db::Table>(m_db, QStringLiteral("Lang.DB"));
        m_lastError = m_system->open();
        if (!m_lastError)
            m_lastError = m_lang->open();
        if (!m_lastError)
            m_lastError = m_lang->setMaster(m_system.get(), {QStringLiteral("Lang_id")});
    }
    if (m_lastError) {
        // A half-opened set is dropped, so after this call the two cursors are either both there
        // or both null.
        CloseTables();
        m_aliasWindowWanted = true;
        emit tablesUnavailable(m_lastError.message);
    } else {
        emit storeReopened();
    }
    return m_lastError;
}

void TMasterData::CloseTables() {
    // Sent while the connection still lives, so that listeners can close their cursors in time.
    if (m_db.isOpen())
        emit storeClosing();
    // The language cursor goes first because it is linked to the system cursor.
    m_lang.reset();
    m_system.reset();
    m_db.close();
}

db::DbError TMasterData::MasterReset() {
    if (!m_system)
        return OpenTables();
    m_system->close();
    if (db::DbError e = m_system->open())
        return m_lastError = e;
    // The language cursor follows the reopened system record.
    if (db::DbError e = m_lang->setMaster(m_system.get(), {QStringLiteral("Lang_id")}))
        return m_lastError = e;
    Dateformat();
    return {};
}

// Qt's dayOfWeek() % 7 fits this order: Wednesday, 3, gives Mercredi and Sunday, 7, gives index 0,
// Dimanche.
void TMasterData::WeekdayList() {
    WeekdayNames = {QStringLiteral("Dimanche"), QStringLiteral("Lundi"), QStringLiteral("Mardi"),
                    QStringLiteral("Mercredi"), QStringLiteral("Jeudi"), QStringLiteral("Vendredi"),
                    QStringLiteral("Samedi")};
}

void TMasterData::Dateformat() {
    // DateFormatText keeps the stored text even when it is empty; only the parsed format falls
    // back to j-m-a.
    DateFormatText = m_system ? m_system->value(QStringLiteral("Date_format")).toText() : QString();
    m_dateFormat =
        db::DateFormat::fromSetting(DateFormatText.isEmpty() ? QStringLiteral("j-m-a") : DateFormatText);
}

bool TMasterData::IsWindows64() {
    // The status bar tells whether the system runs 64-bit; the kernel's architecture says so
    // whatever this process was built for.
    return QSysInfo::currentCpuArchitecture().contains(QLatin1String("64"));
}

QString TMasterData::caption(const QString& field) const {
    if (!m_lang || !m_lang->hasRecord())
        return {};
    return m_lang->value(field).toText();
}

void TMasterData::loadSelectionFromSystem() {
    if (!m_system || !m_system->hasRecord())
        return;
    // The assignment below replaces the whole choice, so the title is carried over by hand.
    const QString title = selection.title;
    selection = db::PeriodChoice::fromSystemRecord(*m_system);
    selection.title = title;
}

}  // namespace chronodex::core
