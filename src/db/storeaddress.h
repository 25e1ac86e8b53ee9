#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include "dberror.h"

namespace chronodex::db {

// Where the tables of an installation live: a data folder (the embedded store) or a database on
// a PostgreSQL server. Programs pass a store around as its text: the folder's path, or the
// server's address "postgresql://user@host:port/database?sslmode=require", which never holds a
// password (the server's own means give it: password file, service file, peer, certificate).
class StoreAddress {
public:
    // The driver of an alias whose parameter lines name a server store.
    static constexpr const char* kServerDriver = "POSTGRESQL";

    StoreAddress() = default;
    static StoreAddress folder(const QString& path);

    // A folder path or a "postgresql://" address; an address that holds a password, or an option
    // the suite does not pass on, is refused with an error that names it.
    static DbError parse(const QString& text, StoreAddress* out);
    static bool looksLikeServer(const QString& text);
    // A server store from an alias's parameter lines: SERVER=, PORT=, DATABASE=, USER= and the
    // optional SSLMODE=, SERVICE=, PASSFILE=, SSLROOTCERT=, SSLCERT=, SSLKEY=. A PASSWORD= line
    // is refused.
    static DbError fromAliasParams(const QStringList& params, StoreAddress* out);

    bool isServer() const { return m_server; }
    const QString& folderPath() const { return m_folder; }
    // The text that parse() reads back: the folder, or the server address.
    QString text() const;
    // The alias parameter lines of a server store.
    QStringList aliasParams() const;
    // libpq's keyword/value pairs: every value passed as it is, never spliced into a string.
    QList<QPair<QByteArray, QByteArray>> connectionParams() const;
    // "database (host:port)" for messages.
    QString describe() const;
    // A store named by its text as a narrow place shows it (the main window's status bar): a
    // folder as its path, a server store as describe() says, since its address is long and ends
    // with the database's name.
    static QString shortName(const QString& text);

    QString option(const QString& key) const;
    void setOption(const QString& key, const QString& value);

private:
    bool m_server = false;
    QString m_folder;
    // Lower-case libpq keywords ("host", "port", "dbname", "user", "sslmode", ...) and values.
    QList<QPair<QString, QString>> m_options;
};

}  // namespace chronodex::db
