#pragma once

#include <QString>
#include <QStringList>
#include <string>

// The kinds of store every data-engine test runs on.
enum class StoreKind { Embedded, Server };

// "Embedded", "Server": the suffix of a parameterised test's name.
std::string storeKindName(StoreKind kind);

// A fresh store of one kind for one test: a data folder under `parent`, or a new database on
// the test server that CHRONODEX_TEST_PGURL names (scripts/test.sh starts one), dropped again
// at the end. Without a test server, a server store is not made and skipReason() says why, so
// that the test is skipped with that message instead of passing silently.
class TestStore {
public:
    TestStore(StoreKind kind, const QString& parent);
    ~TestStore();
    TestStore(const TestStore&) = delete;
    TestStore& operator=(const TestStore&) = delete;

    // Empty when the store is ready; otherwise why no store of this kind could be made.
    const QString& skipReason() const { return m_skip; }
    // The location Database::open and createDataFolder take: the folder or the server address.
    const QString& location() const { return m_location; }

    // The arguments of "chronodex-cli init" that make this store: the folder, or --store and
    // the address (an --export folder is then needed).
    QStringList initArguments() const;

    // The test server's address, empty when none is configured.
    static QString serverUrl();

    // Runs one command, as the test server's own user, on this store's database or on the
    // server's own; an empty result is success.
    QString runOnServerDatabase(const QByteArray& sql) const;
    static QString runOnTestServer(const QByteArray& sql);

private:
    QString m_skip;
    QString m_location;
    QString m_database;
};
