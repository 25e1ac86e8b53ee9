/*
 * Turns the written forms of a store (a folder path, a server address, alias parameter lines) into
 * one StoreAddress and back. For a server everything lives in m_options, keyed by libpq keyword:
 * parse() and fromAliasParams() fill that list, and text(), aliasParams(), connectionParams() and
 * describe() read it. Both readers build a local store and assign `out` last, so on an error the
 * caller's store stays as it was. For a server both need a database or a service, and both refuse
 * passwords and names outside kKeywords.
 */
#include "storeaddress.h"

#include <QUrl>
#include <QUrlQuery>

#include "enginemessages.h"

namespace chronodex::db {

namespace {

// The alias lines of a server store and the libpq keywords they stand for. Only these reach
// the connection: nothing of the settings file becomes a connection string.
struct Keyword {
    const char* line;
    const char* keyword;
};
constexpr Keyword kKeywords[] = {
    {"SERVER", "host"},
    {"PORT", "port"},
    {"DATABASE", "dbname"},
    {"USER", "user"},
    {"SSLMODE", "sslmode"},
    {"SERVICE", "service"},
    {"PASSFILE", "passfile"},
    {"SSLROOTCERT", "sslrootcert"},
    {"SSLCERT", "sslcert"},
    {"SSLKEY", "sslkey"},
    {"CONNECT_TIMEOUT", "connect_timeout"},
};

// The comparison is exact, so parse() lowers the case of an option before it asks. Null means that
// the suite does not pass the option on.
const Keyword* byKeyword(const QString& keyword) {
    for (const Keyword& k : kKeywords)
        if (keyword == QLatin1String(k.keyword))
            return &k;
    return nullptr;
}

const Keyword* byLine(const QString& line) {
    for (const Keyword& k : kKeywords)
        if (line.compare(QLatin1String(k.line), Qt::CaseInsensitive) == 0)
            return &k;
    return nullptr;
}

}  // namespace

StoreAddress StoreAddress::folder(const QString& path) {
    StoreAddress a;
    a.m_folder = path;
    return a;
}

// The prefix alone decides between the two kinds: in parse() text without it becomes a folder
// path, whatever it looks like.
bool StoreAddress::looksLikeServer(const QString& text) {
    return text.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
           text.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

DbError StoreAddress::parse(const QString& text, StoreAddress* out) {
    if (!looksLikeServer(text)) {
        *out = folder(text);
        return {};
    }
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return {DbError::Code::StoreFailure, messages::badServerAddress(text, url.errorString())};
    if (!url.password().isEmpty())
        return {DbError::Code::StoreFailure, messages::passwordInAddress()};
    StoreAddress a;
    a.m_server = true;
    if (!url.host().isEmpty())
        a.setOption(QStringLiteral("host"), url.host());
    // A part that the address leaves out sets no option and is left to libpq's defaults; port() is
    // -1 when none is written.
    if (url.port() > 0)
        a.setOption(QStringLiteral("port"), QString::number(url.port()));
    // The path "/main" gives the database "main"; an empty path gives empty text and no option.
    const QString database = url.path().mid(1);
    if (!database.isEmpty())
        a.setOption(QStringLiteral("dbname"), database);
    if (!url.userName().isEmpty())
        a.setOption(QStringLiteral("user"), url.userName());
    // The query is read after the address parts and setOption() replaces, so a path "/a" with the
    // option dbname=b gives the database b. A socket folder that text() wrote as the host option
    // comes back this way too.
    const QUrlQuery query(url);
    for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (key.compare(QLatin1String("password"), Qt::CaseInsensitive) == 0)
            return {DbError::Code::StoreFailure, messages::passwordInAddress()};
        if (!byKeyword(key.toLower()))
            return {DbError::Code::StoreFailure, messages::unknownServerOption(key)};
        a.setOption(key.toLower(), value);
    }
    // A libpq service entry can name the database itself, so either of the two is enough.
    if (a.option(QStringLiteral("dbname")).isEmpty() && a.option(QStringLiteral("service")).isEmpty())
        return {DbError::Code::StoreFailure, messages::serverAddressWithoutDatabase(text)};
    *out = a;
    return {};
}

DbError StoreAddress::fromAliasParams(const QStringList& params, StoreAddress* out) {
    StoreAddress a;
    a.m_server = true;
    for (const QString& line : params) {
        // Only the first equals sign splits the line, so a value may contain more of them. A line
        // without one, or with nothing before it, is skipped without an error.
        const qsizetype eq = line.indexOf('=');
        const QString name = line.left(eq).trimmed();
        if (eq < 0 || name.isEmpty())
            continue;
        if (name.compare(QLatin1String("PASSWORD"), Qt::CaseInsensitive) == 0)
            return {DbError::Code::StoreFailure, messages::passwordInAlias()};
        const Keyword* k = byLine(name);
        if (!k)
            return {DbError::Code::StoreFailure, messages::unknownServerOption(name)};
        a.setOption(QLatin1String(k->keyword), line.mid(eq + 1).trimmed());
    }
    if (a.option(QStringLiteral("dbname")).isEmpty() && a.option(QStringLiteral("service")).isEmpty())
        return {DbError::Code::StoreFailure, messages::serverAliasWithoutDatabase()};
    *out = a;
    return {};
}

QString StoreAddress::option(const QString& key) const {
    for (const auto& [k, v] : m_options)
        if (k == key)
            return v;
    return {};
}

// Keeps one entry for a keyword: a later value replaces the earlier one in its old place in the
// list.
void StoreAddress::setOption(const QString& key, const QString& value) {
    for (auto& [k, v] : m_options)
        if (k == key) {
            v = value;
            return;
        }
    m_options.append({key, value});
}

QString StoreAddress::text() const {
    if (!m_server)
        return m_folder;
    // The address gets a host part even if an empty one: that keeps the "//" without which
    // looksLikeServer() would read the text back as a folder.
    QUrl url;
    url.setScheme(QStringLiteral("postgresql"));
    QUrlQuery query;
    for (const auto& [key, value] : m_options) {
        if (key == QLatin1String("host") && !value.startsWith('/'))
            url.setHost(value);
        else if (key == QLatin1String("port"))
            url.setPort(value.toInt());
        else if (key == QLatin1String("dbname"))
            url.setPath('/' + value);
        else if (key == QLatin1String("user"))
            url.setUserName(value);
        else
            query.addQueryItem(key, value);
    }
    // A socket folder is no host name: libpq takes it as the "host" option.
    if (url.host().isEmpty())
        url.setHost(QStringLiteral(""));
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

// The reverse of fromAliasParams(): dbname "main" becomes "DATABASE=main". An option that has no
// alias line is left out.
QStringList StoreAddress::aliasParams() const {
    QStringList out;
    for (const auto& [key, value] : m_options)
        if (const Keyword* k = byKeyword(key))
            out.append(QLatin1String(k->line) + '=' + value);
    return out;
}

QList<QPair<QByteArray, QByteArray>> StoreAddress::connectionParams() const {
    QList<QPair<QByteArray, QByteArray>> out;
    for (const auto& [key, value] : m_options)
        out.append({key.toUtf8(), value.toUtf8()});
    // The server tells apart the programs of the suite in its activity view.
    out.append({QByteArrayLiteral("application_name"), QByteArrayLiteral("chronodex")});
    return out;
}

// An address that parse() refuses is returned unchanged; the error itself is not reported here.
QString StoreAddress::shortName(const QString& text) {
    StoreAddress store;
    if (!looksLikeServer(text) || parse(text, &store))
        return text;
    return store.describe();
}

QString StoreAddress::describe() const {
    if (!m_server)
        return m_folder;
    const QString host = option(QStringLiteral("host"));
    const QString port = option(QStringLiteral("port"));
    QString where = host.isEmpty() ? QStringLiteral("localhost") : host;
    if (!port.isEmpty())
        where += ':' + port;
    const QString database = option(QStringLiteral("dbname"));
    // Both texts go in with one arg() call, so a "%2" inside a database name is not taken for a
    // placeholder. Database main on host db1 with port 5433 gives "main (db1:5433)".
    return QStringLiteral("%1 (%2)").arg(database.isEmpty() ? option(QStringLiteral("service")) : database,
                                         where);
}

}  // namespace chronodex::db
