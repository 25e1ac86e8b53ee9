#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include "storeaddress.h"
#include "storebackend.h"

struct pg_conn;
struct pg_result;

namespace chronodex::db {

class PgParams;

// A store on a PostgreSQL server, spoken to through libpq: every statement prepared once per
// connection and run with its values bound in binary form; bulk appends go through COPY.
//
// Stored forms, the same as the embedded store's so that both order and compare alike: texts
// are `text COLLATE "C"` (byte order of UTF-8, which is SQLite's order), Long, Short and
// Logical fields `bigint`, Number and Time `double precision`, Date `date`. A blank is never
// NULL but the smallest value of its column (texts the empty text, dates -infinity), which keeps
// blanks apart from 0, makes them sort first and keeps row comparisons total for the cursor's
// moves. Each table has a "_rid" identity column that breaks ties as SQLite's row id does.
//
// A write transaction takes one transaction-level advisory lock of the database in begin(), so
// that writers follow one another as with SQLite's BEGIN IMMEDIATE: a read-then-write batch
// (conversion, authorisation, the poll's counters) reads what the previous writer committed and
// nobody writes in between. Single writes outside a transaction run on their own, as on SQLite.
// No change mark is kept: a cursor counts its records again when asked (one round trip).
class PostgresBackend : public StoreBackend {
public:
    PostgresBackend() = default;
    ~PostgresBackend() override;
    PostgresBackend(const PostgresBackend&) = delete;
    PostgresBackend& operator=(const PostgresBackend&) = delete;

    DbError open(const StoreAddress& address);
    void close();
    const StoreAddress& address() const { return m_address; }
    // Whether the database holds the tables of the suite (any of them).
    DbError holdsTables(bool* out);

    DbError createTable(const TableDef& table) override;
    bool hasTable(const TableDef& table) override;
    DbError checkFields(const TableDef& table) override;
    DbError plan(const Selection& selection, std::unique_ptr<CursorPlan>* out) override;
    DbError fetchByRid(const TableDef& table, std::int64_t rid, std::optional<Row>* out) override;
    DbError insert(const TableDef& table, Row& row) override;
    DbError insertMany(const TableDef& table, QList<Row>& rows) override;
    DbError update(const TableDef& table, const Row& row) override;
    DbError remove(const TableDef& table, std::int64_t rid) override;
    DbError removeWhere(const TableDef& table, const Condition& where, std::int64_t* removed) override;
    DbError empty(const TableDef& table) override;
    DbError begin() override;
    DbError beginSnapshot() override;
    DbError commit() override;
    DbError rollback() override;
    DbError snapshotTo(const QString& file) override;
    DbError checkTable(const TableDef& table, int waitMs, TableCheck* out) override;
    DbError rebuildTable(const TableDef& table, const TableCheck& check, TableRebuild* out) override;

    // Internals shared with the plans of this backend. The result is null on failure (`error`
    // set); the caller clears it.
    pg_result* run(const QByteArray& sql, const PgParams& params, DbError* error, const QString& doing);
    DbError failure(const QString& doing, pg_result* result = nullptr) const;

private:
    DbError command(const char* sql, const QString& doing);
    // What every new connection is told first: its encoding and lock wait.
    DbError setUpSession();
    // After a failure: when the server dropped the connection, connects again so that the next
    // statement works, and says so.
    bool reconnectIfDropped();
    DbError lostTransaction() const;
    pg_result* runOnce(const QByteArray& sql, const PgParams& params, DbError* error, const QString& doing,
                       bool* sent);

    pg_conn* m_conn = nullptr;
    StoreAddress m_address;
    // Prepared statements of this connection by their text.
    QHash<QByteArray, QByteArray> m_prepared;
    bool m_inTransaction = false;
    // The server dropped the connection inside a write transaction: every statement is refused
    // until the caller ends it, so that nothing after the cut is written outside the transaction.
    bool m_transactionLost = false;
};

}  // namespace chronodex::db
