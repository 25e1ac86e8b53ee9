/*
 * Gives one test a store of its own: a folder path for the embedded kind, or a newly created
 * PostgreSQL database that the destructor drops. After construction m_database is non-empty only
 * if this object made a database, and the destructor, runOnServerDatabase and initArguments go by
 * it. The SQL all passes through runOnServer, which opens a connection for one command and closes
 * it again.
 */
#include "teststore.h"

#include <libpq-fe.h>

#include <QCoreApplication>
#include <QDir>
#include <QtGlobal>
#include <atomic>
#include <vector>

#include "db/storeaddress.h"

using chronodex::db::StoreAddress;

namespace {

// Runs one command on the test server's own database, or on `database`; an empty result is
// success.
QString runOnServer(const QByteArray& sql, const QString& database = {}) {
    StoreAddress admin;
    if (chronodex::db::DbError e = StoreAddress::parse(TestStore::serverUrl(), &admin))
        return e.message;
    if (!database.isEmpty())
        admin.setOption(QStringLiteral("dbname"), database);
    // These vectors own the bytes that the pointers in k and v refer to, so they must outlive the
    // connection call.
    std::vector<QByteArray> keys, values;
    for (const auto& [k, v] : admin.connectionParams()) {
        keys.push_back(k);
        values.push_back(v);
    }
    std::vector<const char*> k, v;
    for (size_t i = 0; i < keys.size(); ++i) {
        k.push_back(keys[i].constData());
        v.push_back(values[i].constData());
    }
    // libpq finds the end of the parameters by a null keyword.
    k.push_back(nullptr);
    v.push_back(nullptr);
    PGconn* conn = PQconnectdbParams(k.data(), v.data(), 0);
    QString error;
    if (PQstatus(conn) != CONNECTION_OK) {
        error = QString::fromUtf8(PQerrorMessage(conn));
    } else {
        // Without this, libpq prints notices to stderr, such as the one for dropping a database
        // that does not exist.
        PQsetNoticeProcessor(
            conn, [](void*, const char*) {}, nullptr);
        PGresult* r = PQexec(conn, sql.constData());
        if (PQresultStatus(r) != PGRES_COMMAND_OK && PQresultStatus(r) != PGRES_TUPLES_OK)
            error = QString::fromUtf8(PQresultErrorMessage(r));
        PQclear(r);
    }
    // A failed connection has to be freed too; its message was copied into a QString first, as it
    // goes with the connection.
    PQfinish(conn);
    return error;
}

}  // namespace

std::string storeKindName(StoreKind kind) {
    return kind == StoreKind::Embedded ? "Embedded" : "Server";
}

QString TestStore::serverUrl() {
    return qEnvironmentVariable("CHRONODEX_TEST_PGURL");
}

TestStore::TestStore(StoreKind kind, const QString& parent) {
    if (kind == StoreKind::Embedded) {
        m_location = QDir(parent).filePath(QStringLiteral("data"));
        return;
    }
    if (serverUrl().isEmpty()) {
        m_skip = QStringLiteral(
            "no PostgreSQL test server: CHRONODEX_TEST_PGURL is not set (scripts/test.sh starts one when the "
            "server's programs are installed)");
        return;
    }
    // A name of digits only: nothing of the environment reaches the statement.
    static std::atomic<int> counter{0};
    m_database = QStringLiteral("chronodex_t%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
    // Process ids come round again, so an interrupted run may have left a database of this name;
    // FORCE also ends sessions still open on it.
    if (const QString e = runOnServer("DROP DATABASE IF EXISTS " + m_database.toUtf8() + " WITH (FORCE)");
        !e.isEmpty()) {
        m_skip = QStringLiteral("the PostgreSQL test server cannot be used: ") + e;
        // With the name cleared, the destructor drops nothing.
        m_database.clear();
        return;
    }
    // PostgreSQL accepts an encoding other than the template's only when it copies template0.
    if (const QString e =
            runOnServer("CREATE DATABASE " + m_database.toUtf8() + " TEMPLATE template0 ENCODING 'UTF8'");
        !e.isEmpty()) {
        m_skip = QStringLiteral("the PostgreSQL test server cannot make a database: ") + e;
        m_database.clear();
        return;
    }
    StoreAddress address;
    (void)StoreAddress::parse(serverUrl(), &address);
    // Only the database name changes; the other connection settings stay those of the test server.
    address.setOption(QStringLiteral("dbname"), m_database);
    m_location = address.text();
}

TestStore::~TestStore() {
    if (!m_database.isEmpty())
        (void)runOnServer("DROP DATABASE IF EXISTS " + m_database.toUtf8() + " WITH (FORCE)");
}

QString TestStore::runOnServerDatabase(const QByteArray& sql) const {
    if (m_database.isEmpty())
        return QStringLiteral("not a store on the test server");
    return runOnServer(sql, m_database);
}

QString TestStore::runOnTestServer(const QByteArray& sql) {
    return runOnServer(sql);
}

QStringList TestStore::initArguments() const {
    if (m_database.isEmpty())
        return {m_location};
    return {QStringLiteral("--store"), m_location};
}
