#pragma once

#include <memory>

#include "db/dberror.h"
#include "pollstore.h"
#include "tables/importtable.h"

namespace chronodex::db {
class Database;
class Table;
}  // namespace chronodex::db

namespace chronodex::clock {

// The PollStore over the data engine: Poll_setup.db, Card.DB, Import.DB and System.db of one
// open data folder. Records are chosen with typed conditions and bound values. A Database
// belongs to the thread that opened it, so the store is used on that thread only.
class TablePollStore : public PollStore {
public:
    explicit TablePollStore(chronodex::db::Database& db);
    ~TablePollStore() override;

    // Checks the fields of every table the session reads or writes and opens it, so that an
    // unreadable data folder or a table lacking a field is found before any clock is called;
    // false with lastError() naming the table.
    bool checkTables();

    bool activeClocks(QList<ClockRecord>& clocks) override;
    bool findClock(int numSucc, const QString& model, std::optional<ClockRecord>& clock) override;
    bool supervisorCards(int numSucc, QList<int>& cards) override;
    bool importExists(const ImportKey& key, bool& exists) override;
    bool insertImport(const ImportRow& row) override;
    bool sysCounter(int& value) override;
    bool systemBranch(int& value) override;
    QString lastError() const override { return m_lastError; }

private:
    bool fail(const chronodex::db::DbError& error);
    bool fail(const QString& message);
    // Import.DB stays open through a fetch: one cursor for the look-ups, and its writer.
    bool openImport();
    bool systemValue(const char* field, int& value);

    chronodex::db::Database& m_db;
    std::unique_ptr<tables::ImportTable> m_import;
    QString m_lastError;
};

}  // namespace chronodex::clock
