#include "postgresbackend.h"

#include <libpq-fe.h>

#include <QSet>
#include <QtEndian>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "enginemessages.h"
#include "sqlitebackend.h"
#include "sqltext.h"
#include "storecopy.h"
#include "valuefit.h"

namespace chronodex::db {

namespace {

// Type identifiers of the server's built-in types (stable across versions).
constexpr Oid kInt8 = 20;
constexpr Oid kText = 25;
constexpr Oid kFloat8 = 701;
constexpr Oid kDate = 1082;

constexpr std::int64_t kBlankInteger = std::numeric_limits<std::int64_t>::min();
constexpr double kBlankReal = -std::numeric_limits<double>::max();
// -infinity in the server's binary form of a date.
constexpr std::int32_t kBlankDate = std::numeric_limits<std::int32_t>::min();
// Days between the Julian day 0 and the server's date 0 (2000-01-01).
constexpr std::int64_t kServerEpochJulianDay = 2451545;
// The advisory lock that a write transaction holds: one writer at a time per database.
constexpr std::int64_t kWriteLock = 0x4348524F4E4F;  // "CHRONO"
// Rows per COPY message and per batch read from a cursor of the copy.
constexpr int kCopyChunk = 1 << 20;
constexpr const char* kSqlStateUniqueViolation = "23505";
// A write transaction waits this long for another program's before it gives up.
constexpr const char* kLockTimeout = "SET lock_timeout = '120s'";

struct Result {
    PGresult* r = nullptr;
    explicit Result(PGresult* result) : r(result) {}
    ~Result() { PQclear(r); }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
};

using sqltext::columnList;
using sqltext::orderList;
using sqltext::Param;
using sqltext::placeholders;
using sqltext::quoted;
using sqltext::rowValue;

// The fields without the row id, for COPY.
QByteArray fieldList(const TableDef& t) {
    QByteArray out;
    for (const FieldDef& f : t.fields)
        out += (out.isEmpty() ? "" : ", ") + quoted(f.name);
    return out;
}

// The statements are written with "?" like the embedded store's; the server numbers them.
QByteArray numbered(const QByteArray& sql) {
    QByteArray out;
    out.reserve(sql.size() + 32);
    int n = 0;
    for (char c : sql) {
        if (c == '?')
            out += '$' + QByteArray::number(++n);
        else
            out += c;
    }
    return out;
}

QByteArray columnType(FieldType type) {
    switch (type) {
        case FieldType::Alpha:
            return "text COLLATE \"C\" NOT NULL DEFAULT ''";
        case FieldType::Number:
        case FieldType::Time:
            return "double precision NOT NULL";
        case FieldType::Date:
            return "date NOT NULL";
        default:
            return "bigint NOT NULL";
    }
}

Oid typeOf(FieldType type) {
    switch (type) {
        case FieldType::Alpha:
            return kText;
        case FieldType::Number:
        case FieldType::Time:
            return kFloat8;
        case FieldType::Date:
            return kDate;
        default:
            return kInt8;
    }
}

void putInt64(QByteArray& out, std::int64_t v) {
    char bytes[8];
    qToBigEndian(v, bytes);
    out.append(bytes, 8);
}

void putInt32(QByteArray& out, std::int32_t v) {
    char bytes[4];
    qToBigEndian(v, bytes);
    out.append(bytes, 4);
}

// A value in the server's binary form of its field's column.
QByteArray encode(FieldType type, const Value& v) {
    QByteArray out;
    switch (type) {
        case FieldType::Alpha:
            if (v.isText())
                out = v.toText().toUtf8();
            // A non-null empty array: an empty text, not a NULL.
            if (out.isNull())
                out = QByteArray("");
            return out;
        case FieldType::Number:
        case FieldType::Time: {
            const double d = v.isBlank() ? kBlankReal : v.toDouble();
            std::int64_t bits;
            std::memcpy(&bits, &d, 8);
            putInt64(out, bits);
            return out;
        }
        case FieldType::Date:
            putInt32(out, v.isBlank() ? kBlankDate
                                      : std::int32_t(v.toDate().toJulianDay() - kServerEpochJulianDay));
            return out;
        case FieldType::Logical:
            putInt64(out, v.isBlank() ? kBlankInteger : (v.toBool() ? 1 : 0));
            return out;
        case FieldType::Long:
        case FieldType::Short:
            putInt64(out, v.isBlank() ? kBlankInteger : v.toInt());
            return out;
    }
    return out;
}

Value decode(FieldType type, const char* data, int length) {
    switch (type) {
        case FieldType::Alpha:
            return length == 0 ? Value() : Value(QString::fromUtf8(data, length));
        case FieldType::Number:
        case FieldType::Time: {
            const std::int64_t bits = qFromBigEndian<std::int64_t>(data);
            double d;
            std::memcpy(&d, &bits, 8);
            return d == kBlankReal ? Value() : Value(d);
        }
        case FieldType::Date: {
            const std::int32_t days = qFromBigEndian<std::int32_t>(data);
            if (days == kBlankDate)
                return {};
            return Value(QDate::fromJulianDay(days + kServerEpochJulianDay));
        }
        default:
            break;
    }
    const std::int64_t i = qFromBigEndian<std::int64_t>(data);
    if (i == kBlankInteger)
        return {};
    if (type == FieldType::Logical)
        return Value(i != 0);
    return Value(i);
}

Row readRow(PGresult* r, int row, const TableDef& t) {
    Row out;
    out.rid = qFromBigEndian<std::int64_t>(PQgetvalue(r, row, 0));
    out.values.reserve(t.fields.size());
    for (int i = 0; i < t.fields.size(); ++i)
        out.values.append(decode(t.fields[i].type, PQgetvalue(r, row, i + 1), PQgetlength(r, row, i + 1)));
    return out;
}

std::int64_t readInt64(PGresult* r) {
    return qFromBigEndian<std::int64_t>(PQgetvalue(r, 0, 0));
}

bool isUniqueViolation(PGresult* r) {
    const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    return state && std::strcmp(state, kSqlStateUniqueViolation) == 0;
}

// Texts compared without regard to case: both sides folded to lower case by the server's ICU
// root locale (every letter, accented ones too, as Qt's case folding on the embedded store),
// then compared byte by byte.
QByteArray folded(const QByteArray& operand) {
    return "lower(" + operand + " COLLATE \"und-x-icu\") COLLATE \"C\"";
}

}  // namespace

// The values of one statement in the server's binary form, with their types.
class PgParams {
public:
    void add(FieldType type, const Value& v) {
        m_types.push_back(typeOf(type));
        m_data.append(encode(type, v));
    }
    void addInt64(std::int64_t v) {
        m_types.push_back(kInt8);
        QByteArray out;
        putInt64(out, v);
        m_data.append(out);
    }
    int size() const { return int(m_data.size()); }
    const Oid* types() const { return m_types.data(); }
    void arrays(std::vector<const char*>* values, std::vector<int>* lengths,
                std::vector<int>* formats) const {
        for (const QByteArray& d : m_data) {
            values->push_back(d.constData());
            lengths->push_back(int(d.size()));
            formats->push_back(1);
        }
    }

private:
    std::vector<Oid> m_types;
    QList<QByteArray> m_data;
};

namespace {

QByteArray foldedValue() {
    return folded("?::text");
}

const sqltext::ConditionDialect kDialect{"TRUE", folded, foldedValue};

// The columns of a stored index: a unique one holds its order fields, which it keeps unique;
// another holds the row id after them, so that every move of a cursor is one index scan.
QByteArray createIndexSql(const TableDef& t, const StoredIndex& ix) {
    return QByteArray(ix.def->unique ? "CREATE UNIQUE INDEX IF NOT EXISTS " : "CREATE INDEX IF NOT EXISTS ") +
           quoted(QString::fromUtf8(ix.name)) + " ON " + quoted(t.sqlName) + ' ' +
           rowValue(t, ix.def->order, !ix.def->unique);
}

class PgPlan : public CursorPlan {
public:
    PgPlan(PostgresBackend& store, const Selection& sel, const QByteArray& where, QList<Param> params)
        : m_store(store), m_table(*sel.table), m_order(sel.order), m_params(std::move(params)) {
        const QByteArray base =
            "SELECT " + columnList(m_table) + " FROM " + quoted(m_table.sqlName) + " WHERE (" + where + ")";
        const QByteArray asc = " ORDER BY " + orderList(m_table, m_order, "ASC");
        const QByteArray desc = " ORDER BY " + orderList(m_table, m_order, "DESC");
        const QByteArray anchor = rowValue(m_table, m_order, true);
        const QByteArray marks = placeholders(int(m_order.size()) + 1);
        m_first = numbered(base + asc + " LIMIT 1");
        m_last = numbered(base + desc + " LIMIT 1");
        m_after = numbered(base + " AND " + anchor + " > " + marks + asc + " LIMIT 1");
        m_before = numbered(base + " AND " + anchor + " < " + marks + desc + " LIMIT 1");
        m_all = numbered(base + asc);
        m_range = numbered(base + asc + " LIMIT ? OFFSET ?");
        m_rangeFromEnd = numbered(base + desc + " LIMIT ? OFFSET ?");
        m_following = numbered(base + " AND " + anchor + " > " + marks + asc + " LIMIT ?");
        m_preceding = numbered(base + " AND " + anchor + " < " + marks + desc + " LIMIT ?");
        m_count = numbered("SELECT COUNT(*) FROM " + quoted(m_table.sqlName) + " WHERE (" + where + ")");
        m_countBefore = numbered("SELECT COUNT(*) FROM " + quoted(m_table.sqlName) + " WHERE (" + where +
                                 ") AND " + anchor + " < " + marks);
        for (int n = 1; n <= m_order.size(); ++n) {
            QByteArray sql = base;
            for (int i = 0; i < n; ++i)
                sql += " AND " + quoted(m_table.fields[m_order[i]].name) + " = ?";
            m_find.append(numbered(sql + asc + " LIMIT 1"));
        }
    }

    DbError fetch(Seek seek, const Row* anchor, std::optional<Row>* out) override {
        PgParams p = conditionParams();
        const QByteArray* sql = &m_first;
        switch (seek) {
            case Seek::First:
                break;
            case Seek::Last:
                sql = &m_last;
                break;
            case Seek::After:
            case Seek::Before:
                sql = seek == Seek::After ? &m_after : &m_before;
                if (!anchor)
                    return {DbError::Code::NoRecord, messages::reading(m_table.fileName)};
                addAnchor(p, *anchor);
                break;
        }
        return one(*sql, p, out);
    }

    DbError find(const QList<Value>& key, std::optional<Row>* out) override {
        const int n = int(key.size());
        if (n < 1 || n > m_find.size())
            return {DbError::Code::UnknownIndex, messages::noIndexForKey(m_table.fileName)};
        PgParams p = conditionParams();
        for (int i = 0; i < n; ++i)
            p.add(m_table.fields[m_order[i]].type, key[i]);
        return one(m_find[n - 1], p, out);
    }

    DbError count(std::int64_t* out) override { return runCount(m_count, conditionParams(), out); }

    DbError countBefore(const Row& anchor, std::int64_t* out) override {
        PgParams p = conditionParams();
        addAnchor(p, anchor);
        return runCount(m_countBefore, p, out);
    }

    DbError fetchAll(QList<Row>* out) override { return many(m_all, conditionParams(), out); }

    DbError fetchRange(std::int64_t offset, int limit, bool fromEnd, QList<Row>* out) override {
        PgParams p = conditionParams();
        p.addInt64(limit);
        p.addInt64(offset);
        return many(fromEnd ? m_rangeFromEnd : m_range, p, out);
    }

    DbError fetchNear(Seek seek, const Row& anchor, int limit, QList<Row>* out) override {
        PgParams p = conditionParams();
        addAnchor(p, anchor);
        p.addInt64(limit);
        return many(seek == Seek::Before ? m_preceding : m_following, p, out);
    }

private:
    PgParams conditionParams() const {
        PgParams p;
        for (const Param& param : m_params)
            p.add(param.type, param.value);
        return p;
    }

    void addAnchor(PgParams& p, const Row& anchor) const {
        for (int f : m_order)
            p.add(m_table.fields[f].type, anchor.values.value(f));
        p.addInt64(anchor.rid);
    }

    DbError one(const QByteArray& sql, const PgParams& p, std::optional<Row>* out) {
        DbError error;
        Result r(m_store.run(sql, p, &error, messages::reading(m_table.fileName)));
        if (!r.r)
            return error;
        if (PQntuples(r.r) > 0)
            *out = readRow(r.r, 0, m_table);
        else
            out->reset();
        return {};
    }

    DbError many(const QByteArray& sql, const PgParams& p, QList<Row>* out) {
        out->clear();
        DbError error;
        Result r(m_store.run(sql, p, &error, messages::reading(m_table.fileName)));
        if (!r.r)
            return error;
        const int n = PQntuples(r.r);
        out->reserve(n);
        for (int i = 0; i < n; ++i)
            out->append(readRow(r.r, i, m_table));
        return {};
    }

    DbError runCount(const QByteArray& sql, const PgParams& p, std::int64_t* out) {
        DbError error;
        Result r(m_store.run(sql, p, &error, messages::counting(m_table.fileName)));
        *out = 0;
        if (!r.r)
            return error;
        *out = readInt64(r.r);
        return {};
    }

    PostgresBackend& m_store;
    const TableDef& m_table;
    QList<int> m_order;
    QList<Param> m_params;
    QByteArray m_first, m_last, m_after, m_before, m_all, m_count, m_countBefore;
    QByteArray m_range, m_rangeFromEnd, m_following, m_preceding;
    QList<QByteArray> m_find;
};

}  // namespace

PostgresBackend::~PostgresBackend() {
    close();
}

DbError PostgresBackend::open(const StoreAddress& address) {
    close();
    m_address = address;
    const auto params = address.connectionParams();
    std::vector<const char*> keywords, values;
    for (const auto& [k, v] : params) {
        keywords.push_back(k.constData());
        values.push_back(v.constData());
    }
    keywords.push_back(nullptr);
    values.push_back(nullptr);
    m_conn = PQconnectdbParams(keywords.data(), values.data(), 0);
    if (PQstatus(m_conn) != CONNECTION_OK) {
        DbError e{DbError::Code::StoreFailure,
                  messages::cannotReachServer(address.describe(),
                                              QString::fromUtf8(PQerrorMessage(m_conn)).trimmed())};
        close();
        return e;
    }
    // Notices ("relation already exists, skipping") are no news to a clerk.
    PQsetNoticeProcessor(
        m_conn, [](void*, const char*) {}, nullptr);
    if (DbError e = setUpSession()) {
        close();
        return e;
    }
    return {};
}

DbError PostgresBackend::setUpSession() {
    if (PQsetClientEncoding(m_conn, "UTF8") != 0)
        return failure(messages::settingUpStore(m_address.describe()));
    return command(kLockTimeout, messages::settingUpStore(m_address.describe()));
}

bool PostgresBackend::reconnectIfDropped() {
    if (!m_conn || PQstatus(m_conn) != CONNECTION_BAD)
        return false;
    // The server ended the session (a restart, a network cut, an administrator): whatever the
    // session held is gone with it, its transaction and its prepared statements.
    m_prepared.clear();
    m_transactionLost = m_inTransaction;
    m_inTransaction = false;
    PQreset(m_conn);
    if (PQstatus(m_conn) == CONNECTION_OK)
        if (DbError e = setUpSession())
            qWarning("%s", qPrintable(e.message));
    return true;
}

void PostgresBackend::close() {
    if (m_conn)
        PQfinish(m_conn);
    m_conn = nullptr;
    m_prepared.clear();
    m_inTransaction = false;
    m_transactionLost = false;
}

DbError PostgresBackend::failure(const QString& doing, pg_result* result) const {
    QString why = result ? QString::fromUtf8(PQresultErrorMessage(result)).trimmed() : QString();
    if (why.isEmpty())
        why = m_conn ? QString::fromUtf8(PQerrorMessage(m_conn)).trimmed() : messages::storeNotOpen();
    return {DbError::Code::StoreFailure, messages::storeFailure(doing, why)};
}

DbError PostgresBackend::command(const char* sql, const QString& doing) {
    if (!m_conn)
        return {DbError::Code::StoreFailure, messages::storeNotOpen()};
    if (m_transactionLost)
        return lostTransaction();
    for (int attempt = 0;; ++attempt) {
        const bool inTransaction = m_inTransaction;
        Result r(PQexec(m_conn, sql));
        const ExecStatusType status = PQresultStatus(r.r);
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
            return {};
        DbError e = failure(doing, r.r);
        if (!reconnectIfDropped())
            return e;
        // Starting a transaction or setting the session up changes no data: once more on the new
        // connection. Anything else the server may or may not have done before the cut.
        const bool harmless = std::strncmp(sql, "BEGIN", 5) == 0 || std::strncmp(sql, "SET ", 4) == 0;
        if (!harmless || inTransaction || attempt > 0)
            return {DbError::Code::StoreFailure,
                    messages::connectionLost(doing, m_conn && PQstatus(m_conn) == CONNECTION_OK)};
    }
}

pg_result* PostgresBackend::run(const QByteArray& sql, const PgParams& params, DbError* error,
                                const QString& doing) {
    for (int attempt = 0;; ++attempt) {
        const bool inTransaction = m_inTransaction;
        bool sent = false;
        pg_result* r = runOnce(sql, params, error, doing, &sent);
        if (r || !reconnectIfDropped())
            return r;
        // A statement that never reached the server, or a read outside a transaction, runs once
        // more on the new connection; a write may have been done before the cut, so the caller
        // is told to look.
        const bool again = !inTransaction && (!sent || sql.startsWith("SELECT "));
        if (!again || attempt > 0) {
            *error = {DbError::Code::StoreFailure,
                      messages::connectionLost(doing, m_conn && PQstatus(m_conn) == CONNECTION_OK)};
            return nullptr;
        }
    }
}

pg_result* PostgresBackend::runOnce(const QByteArray& sql, const PgParams& params, DbError* error,
                                    const QString& doing, bool* sent) {
    if (!m_conn) {
        *error = {DbError::Code::StoreFailure, messages::storeNotOpen()};
        return nullptr;
    }
    if (m_transactionLost) {
        *error = lostTransaction();
        return nullptr;
    }
    QByteArray name = m_prepared.value(sql);
    if (name.isEmpty()) {
        name = 'c' + QByteArray::number(m_prepared.size() + 1);
        Result r(PQprepare(m_conn, name.constData(), sql.constData(), params.size(), params.types()));
        if (PQresultStatus(r.r) != PGRES_COMMAND_OK) {
            *error = failure(messages::preparingStatement(), r.r);
            return nullptr;
        }
        m_prepared.insert(sql, name);
    }
    *sent = true;
    std::vector<const char*> values;
    std::vector<int> lengths, formats;
    params.arrays(&values, &lengths, &formats);
    PGresult* r = PQexecPrepared(m_conn, name.constData(), params.size(), values.data(), lengths.data(),
                                 formats.data(), 1);
    const ExecStatusType status = PQresultStatus(r);
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        *error = failure(doing, r);
        if (isUniqueViolation(r))
            error->code = DbError::Code::KeyViolation;
        PQclear(r);
        return nullptr;
    }
    return r;
}

DbError PostgresBackend::holdsTables(bool* out) {
    DbError error;
    PgParams p;
    Result r(run("SELECT count(*) FROM pg_catalog.pg_tables WHERE schemaname = current_schema()", p, &error,
                 messages::settingUpStore(m_address.describe())));
    if (!r.r)
        return error;
    *out = readInt64(r.r) > 0;
    return {};
}

DbError PostgresBackend::createTable(const TableDef& t) {
    QByteArray sql = "CREATE TABLE IF NOT EXISTS " + quoted(t.sqlName) +
                     " (\"_rid\" bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY";
    for (const FieldDef& f : t.fields)
        sql += ", " + quoted(f.name) + ' ' + columnType(f.type);
    sql += ')';
    const QString doing = messages::settingUpStore(m_address.describe());
    if (DbError e = command(sql.constData(), doing))
        return e;
    for (const StoredIndex& ix : storedIndexes(t))
        if (DbError e = command(createIndexSql(t, ix).constData(), doing))
            return e;
    return {};
}

bool PostgresBackend::hasTable(const TableDef& t) {
    DbError error;
    PgParams p;
    p.add(FieldType::Alpha, t.sqlName);
    Result r(
        run("SELECT count(*) FROM pg_catalog.pg_tables WHERE schemaname = current_schema() AND "
            "tablename = $1",
            p, &error, messages::reading(t.fileName)));
    return r.r && readInt64(r.r) > 0;
}

DbError PostgresBackend::checkFields(const TableDef& t) {
    DbError error;
    PgParams p;
    p.add(FieldType::Alpha, t.sqlName);
    Result r(
        run("SELECT column_name::text FROM information_schema.columns WHERE table_schema = "
            "current_schema() AND table_name = $1",
            p, &error, messages::reading(t.fileName)));
    if (!r.r)
        return error;
    QSet<QString> stored;
    for (int i = 0; i < PQntuples(r.r); ++i)
        stored.insert(QString::fromUtf8(PQgetvalue(r.r, i, 0), PQgetlength(r.r, i, 0)).toLower());
    if (stored.isEmpty())
        return {DbError::Code::UnknownTable, messages::unknownTable(t.fileName)};
    QStringList missing;
    for (const FieldDef& f : t.fields)
        if (!stored.contains(f.name.toLower()))
            missing.append(f.name);
    if (!missing.isEmpty())
        return {DbError::Code::StoreFailure,
                messages::missingFields(t.fileName, missing.join(QStringLiteral(", ")))};
    return {};
}

DbError PostgresBackend::plan(const Selection& selection, std::unique_ptr<CursorPlan>* out) {
    QByteArray where;
    QList<Param> params;
    if (DbError e = sqltext::compileCondition(*selection.table, selection.where, kDialect, where, params))
        return e;
    *out = std::make_unique<PgPlan>(*this, selection, where, params);
    return {};
}

DbError PostgresBackend::fetchByRid(const TableDef& t, std::int64_t rid, std::optional<Row>* out) {
    PgParams p;
    p.addInt64(rid);
    DbError error;
    Result r(run("SELECT " + columnList(t) + " FROM " + quoted(t.sqlName) + " WHERE \"_rid\" = $1", p, &error,
                 messages::reading(t.fileName)));
    if (!r.r)
        return error;
    if (PQntuples(r.r) > 0)
        *out = readRow(r.r, 0, t);
    else
        out->reset();
    return {};
}

DbError PostgresBackend::insert(const TableDef& t, Row& row) {
    QList<int> all;
    for (int i = 0; i < t.fields.size(); ++i)
        all.append(i);
    // A key already held leaves the row out instead of failing: a failed statement would end
    // the whole transaction on the server, and the import goes on after a refused line.
    const QByteArray sql =
        numbered("INSERT INTO " + quoted(t.sqlName) + ' ' + rowValue(t, all, false) + " VALUES " +
                 placeholders(int(t.fields.size())) + " ON CONFLICT DO NOTHING RETURNING \"_rid\"");
    PgParams p;
    for (int i = 0; i < t.fields.size(); ++i)
        p.add(t.fields[i].type, row.values.value(i));
    DbError error;
    Result r(run(sql, p, &error, messages::writing(t.fileName)));
    if (!r.r)
        return error.code == DbError::Code::KeyViolation
                   ? DbError{DbError::Code::KeyViolation, messages::keyViolation(t.fileName)}
                   : error;
    if (PQntuples(r.r) == 0)
        return {DbError::Code::KeyViolation, messages::keyViolation(t.fileName)};
    row.rid = readInt64(r.r);
    return {};
}

DbError PostgresBackend::insertMany(const TableDef& t, QList<Row>& rows) {
    if (rows.isEmpty())
        return {};
    if (!m_conn)
        return {DbError::Code::StoreFailure, messages::storeNotOpen()};
    if (m_transactionLost)
        return lostTransaction();
    const QString doing = messages::writing(t.fileName);
    const QByteArray sql = "COPY " + quoted(t.sqlName) + " (" + fieldList(t) + ") FROM STDIN (FORMAT binary)";
    Result start(PQexec(m_conn, sql.constData()));
    if (PQresultStatus(start.r) != PGRES_COPY_IN) {
        DbError e = failure(doing, start.r);
        if (reconnectIfDropped())
            return {DbError::Code::StoreFailure,
                    messages::connectionLost(doing, PQstatus(m_conn) == CONNECTION_OK)};
        return e;
    }
    // The binary copy form: a signature, flags and header extension, then per row the number of
    // fields and each field as its length and its bytes, and -1 at the end.
    QByteArray buffer("PGCOPY\n\377\r\n\0", 11);
    putInt32(buffer, 0);
    putInt32(buffer, 0);
    bool sent = true;
    const auto flush = [&] {
        if (sent && PQputCopyData(m_conn, buffer.constData(), int(buffer.size())) != 1)
            sent = false;
        buffer.clear();
    };
    for (const Row& row : std::as_const(rows)) {
        char count[2];
        qToBigEndian(std::int16_t(t.fields.size()), count);
        buffer.append(count, 2);
        for (int i = 0; i < t.fields.size(); ++i) {
            const QByteArray value = encode(t.fields[i].type, row.values.value(i));
            putInt32(buffer, std::int32_t(value.size()));
            buffer.append(value);
        }
        if (buffer.size() >= kCopyChunk)
            flush();
    }
    char end[2];
    qToBigEndian(std::int16_t(-1), end);
    buffer.append(end, 2);
    flush();
    PQputCopyEnd(m_conn, sent ? nullptr : "client failed to send");
    DbError error;
    while (PGresult* r = PQgetResult(m_conn)) {
        if (!error && PQresultStatus(r) != PGRES_COMMAND_OK) {
            error = isUniqueViolation(r)
                        ? DbError{DbError::Code::KeyViolation, messages::keyViolation(t.fileName)}
                        : failure(doing, r);
        }
        PQclear(r);
    }
    if (error && reconnectIfDropped())
        return {DbError::Code::StoreFailure,
                messages::connectionLost(doing, PQstatus(m_conn) == CONNECTION_OK)};
    return error;
}

DbError PostgresBackend::update(const TableDef& t, const Row& row) {
    // A key already held by another row leaves the row as it is instead of failing, which would
    // end the transaction on the server; the row's own existence then tells the two cases apart.
    QByteArray sql = "UPDATE " + quoted(t.sqlName) + " SET ";
    for (int i = 0; i < t.fields.size(); ++i)
        sql += (i ? ", " : "") + quoted(t.fields[i].name) + " = ?";
    sql += " WHERE \"_rid\" = ?";
    PgParams p;
    for (int i = 0; i < t.fields.size(); ++i)
        p.add(t.fields[i].type, row.values.value(i));
    p.addInt64(row.rid);
    for (const StoredIndex& ix : storedIndexes(t)) {
        if (!ix.def->unique)
            continue;
        sql += " AND NOT EXISTS (SELECT 1 FROM " + quoted(t.sqlName) + " o WHERE " +
               rowValue(t, ix.def->order, false, "o.") + " = " + placeholders(int(ix.def->order.size())) +
               " AND o.\"_rid\" <> ?)";
        for (int f : ix.def->order)
            p.add(t.fields[f].type, row.values.value(f));
        p.addInt64(row.rid);
    }
    DbError error;
    Result r(run(numbered(sql), p, &error, messages::writing(t.fileName)));
    if (!r.r)
        return error.code == DbError::Code::KeyViolation
                   ? DbError{DbError::Code::KeyViolation, messages::keyViolation(t.fileName)}
                   : error;
    if (std::strcmp(PQcmdTuples(r.r), "0") != 0)
        return {};
    std::optional<Row> still;
    if (DbError e = fetchByRid(t, row.rid, &still))
        return e;
    if (still)
        return {DbError::Code::KeyViolation, messages::keyViolation(t.fileName)};
    return {DbError::Code::NoRecord, messages::recordDeletedByOther(t.fileName)};
}

DbError PostgresBackend::remove(const TableDef& t, std::int64_t rid) {
    PgParams p;
    p.addInt64(rid);
    DbError error;
    Result r(run("DELETE FROM " + quoted(t.sqlName) + " WHERE \"_rid\" = $1", p, &error,
                 messages::deletingFrom(t.fileName)));
    return r.r ? DbError() : error;
}

DbError PostgresBackend::removeWhere(const TableDef& t, const Condition& where, std::int64_t* removed) {
    QByteArray sql;
    QList<Param> params;
    if (DbError e = sqltext::compileCondition(t, where, kDialect, sql, params))
        return e;
    PgParams p;
    for (const Param& param : std::as_const(params))
        p.add(param.type, param.value);
    DbError error;
    Result r(run(numbered("DELETE FROM " + quoted(t.sqlName) + " WHERE " + sql), p, &error,
                 messages::deletingFrom(t.fileName)));
    if (!r.r)
        return error;
    if (removed)
        *removed = QByteArray(PQcmdTuples(r.r)).toLongLong();
    return {};
}

DbError PostgresBackend::empty(const TableDef& t) {
    return removeWhere(t, Condition(), nullptr);
}

DbError PostgresBackend::begin() {
    if (DbError e = command("BEGIN", messages::startingTransaction()))
        return e;
    m_inTransaction = true;
    PgParams p;
    p.addInt64(kWriteLock);
    DbError error;
    Result r(run("SELECT pg_advisory_xact_lock($1)", p, &error, messages::startingTransaction()));
    if (!r.r) {
        if (DbError e = rollback())
            qWarning("%s", qPrintable(e.message));
        return error;
    }
    return {};
}

DbError PostgresBackend::beginSnapshot() {
    if (DbError e =
            command("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY", messages::startingTransaction()))
        return e;
    m_inTransaction = true;
    return {};
}

DbError PostgresBackend::commit() {
    if (!m_conn)
        return {DbError::Code::StoreFailure, messages::storeNotOpen()};
    if (std::exchange(m_transactionLost, false))
        return lostTransaction();
    Result r(PQexec(m_conn, "COMMIT"));
    m_inTransaction = false;
    if (PQresultStatus(r.r) != PGRES_COMMAND_OK) {
        DbError e = failure(messages::savingChanges(), r.r);
        if (reconnectIfDropped())
            return {DbError::Code::StoreFailure,
                    messages::connectionLost(messages::savingChanges(), PQstatus(m_conn) == CONNECTION_OK)};
        return e;
    }
    // A transaction that failed on the server ends in a rollback, which COMMIT reports quietly.
    if (std::strcmp(PQcmdStatus(r.r), "COMMIT") != 0)
        return {DbError::Code::StoreFailure, messages::transactionRolledBack()};
    return {};
}

DbError PostgresBackend::lostTransaction() const {
    return {DbError::Code::StoreFailure, messages::connectionLost(messages::savingChanges(), true)};
}

DbError PostgresBackend::rollback() {
    m_transactionLost = false;
    m_inTransaction = false;
    if (!m_conn || PQtransactionStatus(m_conn) == PQTRANS_IDLE)
        return {};
    return command("ROLLBACK", messages::savingChanges());
}

DbError PostgresBackend::snapshotTo(const QString& file) {
    // The snapshot of a server store is an embedded store file of the same tables, read in one
    // repeatable-read transaction: the backup archives it as it archives a data folder's store.
    SqliteBackend target;
    if (DbError e = target.open(file, true))
        return e;
    return copyStoreTables(*this, target);
}

DbError PostgresBackend::checkTable(const TableDef& t, int, TableCheck* out) {
    *out = {};
    if (!hasTable(t)) {
        out->status = TableCheck::Status::Damaged;
        out->findings << QStringLiteral("The table %1 is missing.").arg(t.fileName);
        return {};
    }
    if (DbError e = checkFields(t)) {
        if (e.code != DbError::Code::StoreFailure || !e.message.contains(t.fileName))
            return e;
        out->findings << e.message;
    }
    for (const StoredIndex& ix : storedIndexes(t)) {
        PgParams p;
        p.add(FieldType::Alpha, QString::fromUtf8(ix.name));
        DbError error;
        Result r(
            run("SELECT count(*) FROM pg_catalog.pg_indexes WHERE schemaname = current_schema() AND "
                "indexname = $1",
                p, &error, messages::readingIndex(QString::fromUtf8(ix.name))));
        if (!r.r)
            return error;
        if (readInt64(r.r) == 0)
            out->findings << QStringLiteral("Missing or different: %1").arg(QString::fromUtf8(ix.name));
    }
    out->status = out->findings.isEmpty() ? TableCheck::Status::Good : TableCheck::Status::Damaged;
    return {};
}

DbError PostgresBackend::rebuildTable(const TableDef& t, const TableCheck&, TableRebuild* out) {
    // The server keeps its own storage sound; what can be missing is a table or an index, made
    // again here. The rows stay where they are.
    *out = {};
    if (DbError e = begin())
        return e;
    DbError e = createTable(t);
    if (!e) {
        std::unique_ptr<CursorPlan> all;
        e = plan({&t, {}, Condition(), nullptr}, &all);
        if (!e)
            e = all->count(&out->rowsKept);
    }
    if (e) {
        if (DbError r = rollback())
            qWarning("%s", qPrintable(r.message));
        return e;
    }
    return commit();
}

}  // namespace chronodex::db
