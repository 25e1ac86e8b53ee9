/*
 * Answers a poll session's requests from the tables of one database. Clocks and supervisor cards
 * are read through forEachRecord() with a table opened for that call, while Import.DB is opened at
 * first use and kept in m_import for later look-ups and insertions. Methods that can fail return
 * false and leave the message in m_lastError; the values asked for come back through reference
 * parameters, so the result must be checked before they are used.
 */
#include "tablepollstore.h"

#include "db/condition.h"
#include "db/database.h"
#include "db/table.h"

namespace chronodex::clock {

using chronodex::db::Condition;
using chronodex::db::Database;
using chronodex::db::DbError;
using chronodex::db::Table;

namespace {

const QString kPollSetup = QStringLiteral("Poll_setup.db");
const QString kCard = QStringLiteral("Card.DB");
const QString kImport = QStringLiteral("Import.DB");
const QString kSystem = QStringLiteral("System.db");
const QString kLang = QStringLiteral("Lang.DB");

int intValue(const Table& t, const char* field) {
    return static_cast<int>(t.value(QLatin1String(field)).toInt());
}

QString textValue(const Table& t, const char* field) {
    return t.value(QLatin1String(field)).toText();
}

// Copies the current record into a plain value, so that it stays usable after the cursor moves on
// or the table is gone.
ClockRecord clockAt(const Table& t) {
    ClockRecord c;
    c.Num_succ = intValue(t, "Num_succ");
    c.Model = textValue(t, "Model");
    c.Desc = textValue(t, "Desc");
    c.Conn_type = textValue(t, "Conn_type");
    c.Port = textValue(t, "Port");
    c.Baud = textValue(t, "Baud");
    c.Parity = textValue(t, "Parity");
    c.Stop_bit = textValue(t, "Stop_bit");
    c.Word_len = textValue(t, "Word_len");
    c.Flow = textValue(t, "Flow");
    c.Wait_modem = intValue(t, "Wait_modem");
    c.Wait_xfer = intValue(t, "Wait_xfer");
    c.Wait_rx = intValue(t, "Wait_rx");
    c.Filename = textValue(t, "Filename");
    c.Modem_type = textValue(t, "Modem_type");
    c.Filepath = textValue(t, "Filepath");
    c.Archivepath = textValue(t, "Archivepath");
    c.Active = t.value(QStringLiteral("Active")).toBool();
    c.Phone_number = textValue(t, "Phone_number");
    return c;
}

// Visits every record that passes `filter`, in the table's key order.
template <typename Visit>
DbError forEachRecord(Database& db, const QString& fileName, const Condition& filter, Visit visit) {
    Table t(db, fileName);
    if (DbError e = t.open())
        return e;
    // The filter is set before first(), so that the walk starts on a record that passes it. When
    // none passes, the loop is skipped and the result is no error.
    if (DbError e = t.setFilter(filter))
        return e;
    if (DbError e = t.first())
        return e;
    while (!t.eof()) {
        visit(t);
        if (DbError e = t.next())
            return e;
    }
    return {};
}

}  // namespace

TablePollStore::TablePollStore(Database& db) : m_db(db) {}

TablePollStore::~TablePollStore() = default;

bool TablePollStore::fail(const DbError& error) {
    m_lastError = error.message;
    return false;
}

bool TablePollStore::fail(const QString& message) {
    m_lastError = message;
    return false;
}

bool TablePollStore::checkTables() {
    for (const QString& fileName : {kPollSetup, kCard, kImport, kSystem, kLang}) {
        // A missing field would only show when a record the clock has handed over is stored.
        if (DbError e = m_db.checkTable(fileName))
            return fail(e);
        // The field check is followed by a real opening. The first failure ends the loop, and the
        // tables after it are not looked at.
        Table t(m_db, fileName);
        if (DbError e = t.open())
            return fail(e);
    }
    return true;
}

bool TablePollStore::activeClocks(QList<ClockRecord>& clocks) {
    // Emptied first, so a repeated call does not add to the old list. If the reading fails midway,
    // the clocks read until then remain in it.
    clocks.clear();
    const DbError e = forEachRecord(m_db, kPollSetup, Condition::eq(QStringLiteral("Active"), true),
                                    [&](const Table& t) { clocks.append(clockAt(t)); });
    return e ? fail(e) : true;
}

// A clock that is not found is no failure: the result is true and the optional stays empty.
bool TablePollStore::findClock(int numSucc, const QString& model, std::optional<ClockRecord>& clock) {
    clock.reset();
    const Condition filter =
        Condition::eq(QStringLiteral("Num_succ"), numSucc) && Condition::eq(QStringLiteral("Model"), model);
    const DbError e = forEachRecord(m_db, kPollSetup, filter, [&](const Table& t) {
        // When several records match, the first in key order is kept and the others are passed
        // over.
        if (!clock)
            clock = clockAt(t);
    });
    return e ? fail(e) : true;
}

// Gives the card numbers of one branch whose CSuper field is true; an empty list with a true
// result means it has none.
bool TablePollStore::supervisorCards(int numSucc, QList<int>& cards) {
    cards.clear();
    const Condition filter =
        Condition::eq(QStringLiteral("Num_succ"), numSucc) && Condition::eq(QStringLiteral("CSuper"), true);
    const DbError e =
        forEachRecord(m_db, kCard, filter, [&](const Table& t) { cards.append(intValue(t, "Num_car")); });
    return e ? fail(e) : true;
}

bool TablePollStore::openImport() {
    if (m_import && m_import->isOpen())
        return true;
    m_import = std::make_unique<tables::ImportTable>(m_db);
    if (DbError e = m_import->open()) {
        // A table that failed to open is dropped, so the next call starts afresh with a new one.
        m_import.reset();
        return fail(e);
    }
    return true;
}

// On failure exists is false as well, so only a true result tells that the key is really absent.
bool TablePollStore::importExists(const ImportKey& key, bool& exists) {
    exists = false;
    if (!openImport())
        return false;
    DbError error;
    exists = m_import->contains(key, &error);
    return error ? fail(error) : true;
}

// Opens Import.DB itself when needed, so it does not depend on an earlier importExists().
bool TablePollStore::insertImport(const ImportRow& row) {
    if (!openImport())
        return false;
    if (DbError e = m_import->insert(row))
        return fail(e);
    return true;
}

// Reads the field from the record the table stands on once opened. On failure value is left as the
// caller had it.
bool TablePollStore::systemValue(const char* field, int& value) {
    Table t(m_db, kSystem);
    if (DbError e = t.open())
        return fail(e);
    if (!t.hasRecord())
        return fail(QStringLiteral("La table %1 ne contient aucun enregistrement : la valeur %2 manque.")
                        .arg(kSystem, QLatin1String(field)));
    value = intValue(t, field);
    return true;
}

bool TablePollStore::sysCounter(int& value) {
    return systemValue("Sys_counter", value);
}

bool TablePollStore::systemBranch(int& value) {
    return systemValue("Num_succ", value);
}

}  // namespace chronodex::clock
