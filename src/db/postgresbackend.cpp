#include "postgresbackend.h"

#include <libpq-fe.h>

#include <QSet>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "enginemessages.h"
#include "sqlitebackend.h"
#include "sqltext.h"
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
// Bytes per COPY message: the server reads a message whole before it parses its rows, so
// smaller messages let it write the first rows while the client encodes the next ones.
constexpr int kCopyMessageBytes = 64 << 10;
constexpr const char* kSqlStateUniqueViolation = "23505";
// A write transaction waits this long for another program's before it gives up.
constexpr const char* kLockTimeout = "SET lock_timeout = '120s'";

// The change mark: every table's statement trigger calls one function that notifies one channel
// of the store (the server folds the notices of one transaction into one).
constexpr const char* kListen = "LISTEN chronodex_changed";
constexpr const char* kChangeFunction =
    "CREATE OR REPLACE FUNCTION chronodex_changed() RETURNS trigger LANGUAGE plpgsql AS "
    "$$BEGIN PERFORM pg_notify('chronodex_changed', TG_TABLE_NAME); RETURN NULL; END$$";
// The body above, to tell a store whose function still sends no table name (made by an earlier
// version; its notices then count as changes of unknown table until it is made again).
constexpr const char* kChangeFunctionBody =
    "BEGIN PERFORM pg_notify('chronodex_changed', TG_TABLE_NAME); RETURN NULL; END";
// Record counts kept per connection while the mark stays.
constexpr int kKeptCounts = 256;
// Cursor moves read ahead in blocks that grow while the cursor keeps going one way.
constexpr int kReadAheadSizes[] = {1, 16, 64, 256};
// Key lookups on one plan under one mark before it reads the whole selection to answer them, and
// the largest selection it reads so. A large selection is read only once the lookups' round
// trips have cost about what reading it costs (a row read is about a sixteenth of a round
// trip), so that lookups between frequent writes never pay more than twice the cheaper way.
constexpr int kFindsBeforeSnapshot = 64;
constexpr int kRowsReadPerRoundTrip = 16;
constexpr std::int64_t kLargestLookupSnapshot = 200'000;

// Owns a statement's result and clears it at the end of the scope.
struct Result {
    PGresult* pgResult = nullptr;
    explicit Result(PGresult* result) : pgResult(result) {}
    ~Result() { PQclear(pgResult); }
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

// The stored type of a field's column, as information_schema names it.
QByteArray columnTypeName(FieldType type) {
    switch (type) {
        case FieldType::Alpha:
            return "text";
        case FieldType::Number:
        case FieldType::Time:
            return "double precision";
        case FieldType::Date:
            return "date";
        default:
            return "bigint";
    }
}

// The column's declaration: its type, and for a text its byte order and blank default.
QByteArray columnType(FieldType type) {
    return columnTypeName(type) + (type == FieldType::Alpha ? QByteArray(" COLLATE \"C\" NOT NULL DEFAULT ''")
                                                            : QByteArray(" NOT NULL"));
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

// Appends a value of a field that is not a text in the server's binary form of its column.
void encodeFixed(QByteArray& out, FieldType type, const Value& v) {
    switch (type) {
        case FieldType::Alpha:
            return;
        case FieldType::Number:
        case FieldType::Time: {
            const double d = v.isBlank() ? kBlankReal : v.toDouble();
            std::int64_t bits;
            std::memcpy(&bits, &d, 8);
            putInt64(out, bits);
            return;
        }
        case FieldType::Date:
            putInt32(out, v.isBlank() ? kBlankDate
                                      : std::int32_t(v.toDate().toJulianDay() - kServerEpochJulianDay));
            return;
        case FieldType::Logical:
            putInt64(out, v.isBlank() ? kBlankInteger : (v.toBool() ? 1 : 0));
            return;
        case FieldType::Long:
        case FieldType::Short:
            putInt64(out, v.isBlank() ? kBlankInteger : v.toInt());
            return;
    }
}

// A value in the server's binary form of its field's column.
QByteArray encode(FieldType type, const Value& v) {
    QByteArray out;
    if (type == FieldType::Alpha) {
        if (v.isText())
            out = v.toText().toUtf8();
        // A non-null empty array: an empty text, not a NULL.
        if (out.isNull())
            out = QByteArray("");
        return out;
    }
    encodeFixed(out, type, v);
    return out;
}

// Appends a value as a field of the binary copy form: its length, then its bytes (as encode).
void appendCopyField(QByteArray& out, FieldType type, const Value& v) {
    if (type == FieldType::Alpha) {
        const QByteArray text = v.isText() ? v.toText().toUtf8() : QByteArray();
        putInt32(out, std::int32_t(text.size()));
        out.append(text);
        return;
    }
    putInt32(out, type == FieldType::Date ? 4 : 8);
    encodeFixed(out, type, v);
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

// A stored value is never NULL (a blank is its column's smallest value): a NULL is a field that a
// selection of some fields did not read (ReadColumns), blank in the row, which is then partial.
Row readRow(PGresult* r, int row, const TableDef& t) {
    Row out;
    out.rid = qFromBigEndian<std::int64_t>(PQgetvalue(r, row, 0));
    out.values.reserve(t.fields.size());
    for (int i = 0; i < t.fields.size(); ++i) {
        if (PQgetisnull(r, row, i + 1)) {
            out.values.append(Value());
            out.partial = true;
            continue;
        }
        out.values.append(decode(t.fields[i].type, PQgetvalue(r, row, i + 1), PQgetlength(r, row, i + 1)));
    }
    return out;
}

// The columns a selection reads: every field, or just the fields it names and its order fields.
// The server sends only those (a batch read of a few fields of many rows would otherwise carry
// a NULL for each of the others, which the client parses all the same); the rows keep the
// table's layout, the fields not read blank and the row partial.
class ReadColumns {
public:
    ReadColumns(const TableDef& t, const QList<int>& fields, const QList<int>& order) : m_table(t) {
        if (fields.isEmpty())
            return;
        m_columnOf.fill(-1, t.fields.size());
        int column = 1;
        for (int i = 0; i < t.fields.size(); ++i)
            if (fields.contains(i) || order.contains(i)) {
                m_columnOf[i] = column++;
                m_read.append(i);
            }
    }
    QByteArray sql() const {
        if (m_columnOf.isEmpty())
            return columnList(m_table);
        QByteArray out = "\"_rid\"";
        for (int f : m_read)
            out += ", " + quoted(m_table.fields[f].name);
        return out;
    }
    // The result's column of a field that is read.
    int column(int field) const { return m_columnOf.isEmpty() ? field + 1 : m_columnOf[field]; }
    Row row(PGresult* r, int row) const {
        if (m_columnOf.isEmpty())
            return readRow(r, row, m_table);
        Row out;
        out.rid = qFromBigEndian<std::int64_t>(PQgetvalue(r, row, 0));
        out.values.resize(m_table.fields.size());
        out.partial = m_read.size() < m_table.fields.size();
        for (int f : m_read) {
            const int c = m_columnOf[f];
            out.values[f] = decode(m_table.fields[f].type, PQgetvalue(r, row, c), PQgetlength(r, row, c));
        }
        return out;
    }

private:
    const TableDef& m_table;
    // By field: its column in the result, -1 when not read; empty when every field is read.
    QList<int> m_columnOf;
    QList<int> m_read;
};

std::int64_t readInt64(PGresult* r) {
    return qFromBigEndian<std::int64_t>(PQgetvalue(r, 0, 0));
}

bool readBool(PGresult* r, int row, int column) {
    return PQgetlength(r, row, column) == 1 && *PQgetvalue(r, row, column) != 0;
}

// One field of a lookup key in the server's binary form, framed by its length so that the
// fields of a key join without ambiguity. Equal bytes are equal values on the server: texts are
// compared in the "C" collation, byte by byte; -0 is 0 and NaN is NaN for a double.
void appendKeyField(QByteArray& key, FieldType type, const char* data, int length) {
    QByteArray normal;
    if ((type == FieldType::Number || type == FieldType::Time) && length == 8) {
        double d;
        const std::int64_t bits = qFromBigEndian<std::int64_t>(data);
        std::memcpy(&d, &bits, 8);
        if (d == 0 || std::isnan(d)) {
            putInt64(normal, d == 0 ? 0 : std::numeric_limits<std::int64_t>::max());
            data = normal.constData();
        }
    }
    putInt32(key, length);
    key.append(data, length);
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
    // The values as one text of bytes, a key for what a statement returned with them.
    QByteArray bytes() const {
        QByteArray out;
        for (const QByteArray& d : m_data) {
            putInt32(out, std::int32_t(d.size()));
            out += d;
        }
        return out;
    }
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
        : m_store(store),
          m_table(*sel.table),
          m_order(sel.walkOrder()),
          m_columns(m_table, sel.fields, m_order),
          m_params(std::move(params)) {
        const QByteArray base = "SELECT " + m_columns.sql() + " FROM " +
                                quoted(m_table.sqlName) + " WHERE (" + where + ")";
        const QByteArray asc = " ORDER BY " + orderList(m_table, m_order, "ASC");
        const QByteArray desc = " ORDER BY " + orderList(m_table, m_order, "DESC");
        const QByteArray anchor = rowValue(m_table, m_order, true);
        const QByteArray marks = placeholders(int(m_order.size()) + 1);
        m_first = numbered(base + asc + " LIMIT 1");
        m_last = numbered(base + desc + " LIMIT 1");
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
        const std::optional<std::uint64_t> mark = m_store.changeMark();
        if (seek == Seek::After || seek == Seek::Before) {
            if (!anchor)
                return {DbError::Code::NoRecord, messages::reading(m_table.fileName)};
            return step(seek, *anchor, mark, out);
        }
        if (DbError e = fetchFirstRow(seek == Seek::First ? m_first : m_last, conditionParams(), out))
            return e;
        // The first record starts a walk forward, the last one a walk back.
        m_ahead = {};
        if (mark && *out)
            m_ahead = {{},    0,   seek == Seek::First ? Seek::After : Seek::Before, *mark, (*out)->rid, 0,
                       false, true};
        return {};
    }

    DbError find(const QList<Value>& key, std::optional<Row>* out) override {
        const int n = int(key.size());
        if (n < 1 || n > m_find.size())
            return {DbError::Code::UnknownIndex, messages::noIndexForKey(m_table.fileName)};
        if (const std::optional<std::uint64_t> mark = m_store.changeMark()) {
            if (m_lookup.mark != *mark)
                m_lookup = {*mark};
            if (!m_lookup.rows && !m_lookup.tooLarge && ++m_lookup.finds >= kFindsBeforeSnapshot)
                if (DbError e = readLookupSnapshot())
                    return e;
            if (m_lookup.rows) {
                lookUp(key, out);
                return {};
            }
        }
        PgParams p = conditionParams();
        for (int i = 0; i < n; ++i)
            p.add(m_table.fields[m_order[i]].type, key[i]);
        return fetchFirstRow(m_find[n - 1], p, out);
    }

    DbError count(std::int64_t* out) override { return runCount(m_count, conditionParams(), out); }

    DbError countBefore(const Row& anchor, std::int64_t* out) override {
        PgParams p = conditionParams();
        addAnchor(p, anchor);
        return runCount(m_countBefore, p, out);
    }

    // The whole selection: planned for its values, which may select a few rows or most of the table.
    DbError fetchAll(QList<Row>* out) override {
        return many(m_all, conditionParams(), out, PostgresBackend::Planning::ForValues);
    }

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
    // Rows read ahead of a cursor that moves one way, handed out one by one while the anchor is
    // the row handed out last and the store's mark stays.
    struct ReadAhead {
        QList<Row> rows;  // nearest first
        qsizetype next = 0;
        Seek seek = Seek::After;
        std::uint64_t mark = 0;
        std::int64_t lastRid = 0;
        int sizeIndex = 0;        // into kReadAheadSizes, of the block read last
        bool reachedEnd = false;  // the block came short: nothing lies beyond it
        bool active = false;
    };

    // The whole selection in order, read once for many key lookups under one mark.
    struct LookupSnapshot {
        std::uint64_t mark = 0;
        int finds = 0;
        std::int64_t rowCount = -1;  // once counted
        bool tooLarge = false;
        std::shared_ptr<PGresult> rows;
        // By the number of key fields less one: the key's bytes to the first row with them.
        QList<QHash<QByteArray, int>> firstRow;
    };

    DbError step(Seek seek, const Row& anchor, const std::optional<std::uint64_t>& mark,
                 std::optional<Row>* out) {
        int sizeIndex = 0;
        const bool goingOn = mark && m_ahead.active && m_ahead.seek == seek && m_ahead.mark == *mark &&
                             m_ahead.lastRid == anchor.rid;
        if (goingOn) {
            if (m_ahead.next < m_ahead.rows.size()) {
                *out = m_ahead.rows[m_ahead.next++];
                m_ahead.lastRid = (*out)->rid;
                return {};
            }
            if (m_ahead.reachedEnd) {
                out->reset();
                return {};
            }
            // Still going the same way: a larger block (a single step reads one row).
            sizeIndex = std::min(m_ahead.sizeIndex + 1, int(std::size(kReadAheadSizes)) - 1);
        }
        m_ahead = {};
        const int size = kReadAheadSizes[sizeIndex];
        QList<Row> rows;
        if (DbError e = fetchNear(seek, anchor, size, &rows))
            return e;
        if (rows.isEmpty()) {
            out->reset();
            return {};
        }
        *out = rows.first();
        if (mark)
            m_ahead = {rows, 1, seek, *mark, rows.first().rid, sizeIndex, rows.size() < size, true};
        return {};
    }

    DbError readLookupSnapshot() {
        if (m_lookup.rowCount < 0) {
            if (DbError e = count(&m_lookup.rowCount))
                return e;
            m_lookup.tooLarge = m_lookup.rowCount > kLargestLookupSnapshot;
        }
        if (m_lookup.tooLarge || m_lookup.finds < m_lookup.rowCount / kRowsReadPerRoundTrip)
            return {};
        DbError error;
        PGresult* r = m_store.run(m_all, conditionParams(), &error, messages::reading(m_table.fileName));
        if (!r)
            return error;
        m_lookup.rows.reset(r, PQclear);
        m_lookup.firstRow.resize(m_order.size());
        return {};
    }

    void lookUp(const QList<Value>& key, std::optional<Row>* out) {
        PGresult* r = m_lookup.rows.get();
        const int n = int(key.size());
        QHash<QByteArray, int>& firstRow = m_lookup.firstRow[n - 1];
        if (firstRow.isEmpty()) {
            // Built from the last row to the first: the first row of a key is the one kept.
            for (int i = PQntuples(r) - 1; i >= 0; --i) {
                QByteArray bytes;
                for (int k = 0; k < n; ++k) {
                    const int column = m_columns.column(m_order[k]);
                    appendKeyField(bytes, m_table.fields[m_order[k]].type, PQgetvalue(r, i, column),
                                   PQgetlength(r, i, column));
                }
                firstRow.insert(bytes, i);
            }
        }
        QByteArray bytes;
        for (int k = 0; k < n; ++k) {
            const FieldType type = m_table.fields[m_order[k]].type;
            const QByteArray value = encode(type, key[k]);
            appendKeyField(bytes, type, value.constData(), int(value.size()));
        }
        const auto found = firstRow.constFind(bytes);
        if (found == firstRow.constEnd())
            out->reset();
        else
            *out = m_columns.row(r, *found);
    }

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

    DbError fetchFirstRow(const QByteArray& sql, const PgParams& p, std::optional<Row>* out) {
        DbError error;
        Result r(m_store.run(sql, p, &error, messages::reading(m_table.fileName)));
        if (!r.pgResult)
            return error;
        if (PQntuples(r.pgResult) > 0)
            *out = m_columns.row(r.pgResult, 0);
        else
            out->reset();
        return {};
    }

    DbError many(const QByteArray& sql, const PgParams& p, QList<Row>* out,
                 PostgresBackend::Planning planning = PostgresBackend::Planning::Kept) {
        out->clear();
        DbError error;
        Result r(m_store.run(sql, p, &error, messages::reading(m_table.fileName), planning));
        if (!r.pgResult)
            return error;
        const int n = PQntuples(r.pgResult);
        out->reserve(n);
        for (int i = 0; i < n; ++i)
            out->append(m_columns.row(r.pgResult, i));
        return {};
    }

    DbError runCount(const QByteArray& sql, const PgParams& p, std::int64_t* out) {
        // A new cursor on a selection that did not change does not count it again.
        const std::optional<std::uint64_t> mark = m_store.countMark(m_table.sqlName);
        const QByteArray key = mark ? sql + '\0' + p.bytes() : QByteArray();
        if (mark)
            if (const std::optional<std::int64_t> kept = m_store.keptCount(m_table.sqlName, *mark, key)) {
                *out = *kept;
                return {};
            }
        DbError error;
        Result r(m_store.run(sql, p, &error, messages::counting(m_table.fileName)));
        *out = 0;
        if (!r.pgResult)
            return error;
        *out = readInt64(r.pgResult);
        if (mark)
            m_store.keepCount(m_table.sqlName, *mark, key, *out);
        return {};
    }

    PostgresBackend& m_store;
    const TableDef& m_table;
    QList<int> m_order;
    ReadColumns m_columns;
    QList<Param> m_params;
    QByteArray m_first, m_last, m_all, m_count, m_countBefore;
    QByteArray m_range, m_rangeFromEnd, m_following, m_preceding;
    QList<QByteArray> m_find;
    ReadAhead m_ahead;
    LookupSnapshot m_lookup;
};

}  // namespace

std::atomic<std::uint64_t> PostgresBackend::s_generation{0};
std::mutex PostgresBackend::s_tableWritesMutex;
QHash<QString, std::uint64_t> PostgresBackend::s_tableWrites;
std::atomic<std::uint64_t> PostgresBackend::s_unknownChanges{0};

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
    // The notices sent while the connection was down are lost: anything may have changed. The
    // new session listens again.
    noteUnknownChange();
    if (m_watching && PQstatus(m_conn) == CONNECTION_OK &&
        command(kListen, messages::settingUpStore(m_address.describe())))
        m_watching = false;
    return true;
}

void PostgresBackend::close() {
    if (m_conn)
        PQfinish(m_conn);
    m_conn = nullptr;
    m_prepared.clear();
    m_inTransaction = false;
    m_writeTransaction = false;
    m_watching = false;
    m_counts.clear();
    m_transactionLost = false;
}

bool PostgresBackend::watchChanges() {
    if (m_watching)
        return true;
    m_watching = !command(kListen, messages::settingUpStore(m_address.describe()));
    return m_watching;
}

// Step 1: the change mark's trigger on every table of a store made before it existed.
DbError PostgresBackend::addChangeTriggers() {
    for (const TableDef& t : Catalogue::tables())
        if (!t.dbase && hasTable(t))
            if (DbError e = addChangeTrigger(t))
                return e;
    return {};
}

// Step 3 and later: the tables that a version brought, made in the older store.
DbError PostgresBackend::createTablesSince(int version) {
    for (const TableDef* t : Catalogue::tablesSince(version))
        if (DbError e = createTable(*t))
            return e;
    return {};
}

SchemaSteps PostgresBackend::schemaSteps() {
    return {[this] { return addChangeTriggers(); }, [this] { return addSystemLongestDay(); },
            [this] { return createTablesSince(3); }};
}

DbError PostgresBackend::schemaVersion(int* out) {
    const QString doing = messages::settingUpStore(m_address.describe());
    DbError error;
    PgParams none;
    Result found(
        run("SELECT count(*) FROM pg_catalog.pg_tables WHERE schemaname = current_schema() AND tablename = "
            "'chronodex_schema'",
            none, &error, doing));
    if (!found.pgResult)
        return error;
    *out = 0;
    if (readInt64(found.pgResult) == 0)
        return {};
    Result version(
        run("SELECT coalesce(max(version), 0)::bigint FROM chronodex_schema", none, &error, doing));
    if (!version.pgResult)
        return error;
    *out = int(readInt64(version.pgResult));
    return {};
}

DbError PostgresBackend::setSchemaVersion(int version) {
    const QString doing = messages::settingUpStore(m_address.describe());
    if (DbError e = command("CREATE TABLE IF NOT EXISTS chronodex_schema (version integer NOT NULL)", doing))
        return e;
    // Every user of the store reads the version at each open, those who may only read rows too.
    if (DbError e = command("GRANT SELECT ON chronodex_schema TO PUBLIC", doing))
        return e;
    if (DbError e = command("DELETE FROM chronodex_schema", doing))
        return e;
    DbError error;
    PgParams p;
    p.addInt64(version);
    Result r(run("INSERT INTO chronodex_schema (version) VALUES ($1::bigint)", p, &error, doing));
    return r.pgResult ? DbError() : error;
}

DbError PostgresBackend::stampSchema() {
    return setSchemaVersion(kSchemaVersion);
}

DbError PostgresBackend::refuseNewerSchema() {
    int version = 0;
    if (DbError e = schemaVersion(&version))
        return e;
    if (version > kSchemaVersion)
        return {DbError::Code::StoreFailure,
                messages::storeTooNew(m_address.describe(), version, kSchemaVersion)};
    if (version == kSchemaVersion)
        watchChanges();
    return {};
}

// Whether this user may upgrade the store: add triggers to its tables and the version's table
// to its schema (an older store that another user owns).
DbError PostgresBackend::mayUpgrade(bool* out) {
    DbError error;
    PgParams none;
    Result r(run(
        "SELECT has_schema_privilege(current_schema(), 'CREATE') AND coalesce(bool_and(has_table_privilege("
        "c.oid, 'TRIGGER')), true) FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = "
        "c.relnamespace WHERE n.nspname = current_schema() AND c.relkind IN ('r', 'p')",
        none, &error, messages::settingUpStore(m_address.describe())));
    if (!r.pgResult)
        return error;
    *out = readBool(r.pgResult, 0, 0);
    return {};
}

DbError PostgresBackend::upgradeSchema(const SchemaSteps& steps) {
    const int target = int(steps.size());
    const QString store = m_address.describe();
    int version = 0;
    if (DbError e = schemaVersion(&version))
        return e;
    if (version > target)
        return {DbError::Code::StoreFailure, messages::storeTooNew(store, version, target)};
    if (version == target) {
        watchChanges();
        return {};
    }
    bool allowed = false;
    if (DbError e = mayUpgrade(&allowed))
        return e;
    if (!allowed) {
        // Read and written as it stands, without the change mark that an older store may lack:
        // the first program of a user who may upgrade it does.
        qWarning("%s", qPrintable(messages::cannotUpgradeStore(store, version)));
        return {};
    }
    // The write transactions' advisory lock keeps a second program out: it waits here, then
    // finds the new version and does nothing.
    if (DbError e = begin())
        return e;
    const auto abandon = [this](DbError e) {
        if (DbError r = rollback())
            qWarning("%s", qPrintable(r.message));
        return e;
    };
    if (DbError e = schemaVersion(&version))
        return abandon(e);
    if (version > target)
        return abandon({DbError::Code::StoreFailure, messages::storeTooNew(store, version, target)});
    if (version < target) {
        for (int step = version; step < target; ++step)
            if (DbError e = steps.at(step)())
                return abandon(
                    {e.code, messages::storeFailure(messages::upgradingStore(store, version), e.message)});
        if (DbError e = setSchemaVersion(target))
            return abandon(e);
    }
    if (DbError e = commit())
        return abandon(e);
    watchChanges();
    return {};
}

DbError PostgresBackend::addChangeTrigger(const TableDef& t) {
    const QString doing = messages::settingUpStore(m_address.describe());
    DbError error;
    PgParams p;
    p.add(FieldType::Alpha, t.sqlName);
    p.add(FieldType::Alpha, QString::fromLatin1(kChangeFunctionBody));
    Result r(
        run("SELECT EXISTS (SELECT 1 FROM pg_catalog.pg_proc f JOIN pg_catalog.pg_namespace n ON n.oid = "
            "f.pronamespace WHERE n.nspname = current_schema() AND f.proname = 'chronodex_changed' AND "
            "f.prosrc = $2), "
            "EXISTS (SELECT 1 FROM pg_catalog.pg_trigger g JOIN pg_catalog.pg_class c ON c.oid = g.tgrelid "
            "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = current_schema() AND "
            "c.relname = $1 AND g.tgname = 'chronodex_changed')",
            p, &error, doing));
    if (!r.pgResult)
        return error;
    if (!readBool(r.pgResult, 0, 0))
        if (DbError e = command(kChangeFunction, doing))
            return e;
    if (readBool(r.pgResult, 0, 1))
        return {};
    const QByteArray sql =
        "CREATE TRIGGER chronodex_changed AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON " +
        quoted(t.sqlName) + " FOR EACH STATEMENT EXECUTE FUNCTION chronodex_changed()";
    return command(sql.constData(), doing);
}

void PostgresBackend::noteOwnChange() {
    ++m_changes;
    ++s_generation;
    // A write outside a transaction, a drop of the connection: what the last commit left has changed.
    if (!m_inTransaction)
        m_commitMark.reset();
}

void PostgresBackend::noteOwnChange(const TableDef& table) {
    noteOwnChange();
    ++m_tableChanges[table.sqlName];
    ++m_ownTableWrites[table.sqlName];
    const std::lock_guard<std::mutex> lock(s_tableWritesMutex);
    ++s_tableWrites[table.sqlName];
}

void PostgresBackend::noteUnknownChange() {
    noteOwnChange();
    ++m_unknownChanges;
    ++s_unknownChanges;
}

std::optional<std::uint64_t> PostgresBackend::transactionMark() {
    if (!m_conn || (m_inTransaction && !m_writeTransaction))
        return std::nullopt;
    if (!m_inTransaction)
        return m_commitMark;
    if (!m_beginMarkRead) {
        m_beginMarkRead = true;
        // After begin()'s lock: a writer that committed while this one waited has an id below
        // the first one not given out, or is still running.
        if (m_changes == m_changesAtBegin) {
            DbError error;
            PgParams p;
            Result r(
                run("SELECT pg_snapshot_xmax(s)::text::bigint, "
                    "(SELECT count(*) FROM pg_snapshot_xip(s)) FROM pg_current_snapshot() AS s",
                    p, &error, messages::startingTransaction()));
            if (r.pgResult && PQntuples(r.pgResult) == 1 &&
                qFromBigEndian<std::int64_t>(PQgetvalue(r.pgResult, 0, 1)) == 0)
                m_beginMark = std::uint64_t(readInt64(r.pgResult));
        }
    }
    return m_beginMark;
}

std::optional<std::uint64_t> PostgresBackend::changeMark() {
    if (!m_conn || !m_watching)
        return std::nullopt;
    // Another program's writes outside a transaction take no lock and its notices wait for the
    // end of this transaction: inside one, every call is news.
    if (m_writeTransaction)
        return ++m_changes + s_generation.load();
    if (!m_inTransaction) {
        // Reads what the server sent without waiting; the notices of this connection's own
        // writes were counted when it wrote.
        if (PQconsumeInput(m_conn) == 0) {
            ++m_changes;
            ++m_unknownChanges;
        }
        const int self = PQbackendPID(m_conn);
        while (PGnotify* n = PQnotifies(m_conn)) {
            if (n->be_pid != self) {
                ++m_changes;
                if (n->extra && *n->extra)
                    ++m_tableChanges[QString::fromUtf8(n->extra)];
                else
                    ++m_unknownChanges;
            }
            PQfreemem(n);
        }
    }
    return m_changes + s_generation.load();
}

std::optional<std::uint64_t> PostgresBackend::countMark(const QString& table) {
    // Reads the notices that arrived first.
    if (!changeMark() || m_writeTransaction)
        return std::nullopt;
    std::uint64_t processWrites = 0;
    {
        const std::lock_guard<std::mutex> lock(s_tableWritesMutex);
        processWrites = s_tableWrites.value(table);
    }
    // Every term only grows, so the sum moves whenever one of them does.
    return m_unknownChanges + s_unknownChanges.load() + m_tableChanges.value(table) +
           (processWrites - m_ownTableWrites.value(table));
}

std::optional<std::int64_t> PostgresBackend::keptCount(const QString& table, std::uint64_t mark,
                                                       const QByteArray& key) {
    const auto kept = m_counts.find(table);
    if (kept == m_counts.end())
        return std::nullopt;
    if (mark != kept->mark) {
        m_counts.erase(kept);
        return std::nullopt;
    }
    const auto found = kept->counts.constFind(key);
    if (found == kept->counts.constEnd())
        return std::nullopt;
    return *found;
}

void PostgresBackend::keepCount(const QString& table, std::uint64_t mark, const QByteArray& key,
                                std::int64_t count) {
    KeptCounts& kept = m_counts[table];
    if (mark != kept.mark || kept.counts.size() >= kKeptCounts) {
        kept.counts.clear();
        kept.mark = mark;
    }
    kept.counts.insert(key, count);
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
        const ExecStatusType status = PQresultStatus(r.pgResult);
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
            return {};
        DbError e = failure(doing, r.pgResult);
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
                                const QString& doing, Planning planning) {
    for (int attempt = 0;; ++attempt) {
        const bool inTransaction = m_inTransaction;
        bool sent = false;
        pg_result* r = runOnce(sql, params, error, doing, planning, &sent);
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
                                    const QString& doing, Planning planning, bool* sent) {
    if (!m_conn) {
        *error = {DbError::Code::StoreFailure, messages::storeNotOpen()};
        return nullptr;
    }
    if (m_transactionLost) {
        *error = lostTransaction();
        return nullptr;
    }
    QByteArray name;
    if (planning == Planning::Kept)
        if (DbError e = prepared(sql, params, &name)) {
            *error = e;
            return nullptr;
        }
    *sent = true;
    std::vector<const char*> values;
    std::vector<int> lengths, formats;
    params.arrays(&values, &lengths, &formats);
    PGresult* r = planning == Planning::Kept
                      ? PQexecPrepared(m_conn, name.constData(), params.size(), values.data(), lengths.data(),
                                       formats.data(), 1)
                      : PQexecParams(m_conn, sql.constData(), params.size(), params.types(), values.data(),
                                     lengths.data(), formats.data(), 1);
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

DbError PostgresBackend::prepared(const QByteArray& sql, const PgParams& params, QByteArray* name) {
    *name = m_prepared.value(sql);
    if (!name->isEmpty())
        return {};
    *name = 'c' + QByteArray::number(m_prepared.size() + 1);
    Result r(PQprepare(m_conn, name->constData(), sql.constData(), params.size(), params.types()));
    if (PQresultStatus(r.pgResult) != PGRES_COMMAND_OK)
        return failure(messages::preparingStatement(), r.pgResult);
    m_prepared.insert(sql, *name);
    return {};
}

DbError PostgresBackend::setFieldByKeys(const TableDef& t, int field, const Value& value,
                                        const QList<QList<Value>>& keys) {
    if (keys.isEmpty())
        return {};
    if (!m_conn)
        return {DbError::Code::StoreFailure, messages::storeNotOpen()};
    if (m_transactionLost)
        return lostTransaction();
    const QList<int>& key = t.primary.fields;
    if (key.isEmpty() || field < 0 || field >= t.fields.size())
        return {DbError::Code::NoRecord, messages::noIndexForKey(t.fileName)};
    const QString doing = messages::writing(t.fileName);
    const auto paramsOf = [&](const QList<Value>& k) {
        PgParams p;
        p.add(t.fields[field].type, value);
        for (int i = 0; i < key.size(); ++i)
            p.add(t.fields[key[i]].type, k.value(i));
        return p;
    };
    const QByteArray sql =
        numbered("UPDATE " + quoted(t.sqlName) + " SET " + quoted(t.fields[field].name) + " = ? WHERE " +
                 rowValue(t, key, false) + " = " + placeholders(int(key.size())));
    QByteArray name;
    if (DbError e = prepared(sql, paramsOf(keys.first()), &name)) {
        if (reconnectIfDropped())
            return {DbError::Code::StoreFailure,
                    messages::connectionLost(doing, PQstatus(m_conn) == CONNECTION_OK)};
        return e;
    }
    noteOwnChange(t);
    // Blocks small enough that the answers of one never fill the connection's buffers while
    // the statements of the next are being sent.
    constexpr int kBlock = 1000;
    if (PQenterPipelineMode(m_conn) != 1)
        return failure(doing);
    DbError error;
    for (qsizetype from = 0; from < keys.size() && !error; from += kBlock) {
        const qsizetype to = std::min(keys.size(), from + kBlock);
        qsizetype sent = from;
        for (; sent < to; ++sent) {
            const PgParams p = paramsOf(keys[sent]);
            std::vector<const char*> values;
            std::vector<int> lengths, formats;
            p.arrays(&values, &lengths, &formats);
            if (PQsendQueryPrepared(m_conn, name.constData(), p.size(), values.data(), lengths.data(),
                                    formats.data(), 1) != 1)
                break;
        }
        if (PQpipelineSync(m_conn) != 1 && !error)
            error = failure(doing);
        // Each statement's answer, then the end of the block (the sync): after a failure the
        // statements that follow come back aborted.
        for (qsizetype i = from; i < sent; ++i) {
            while (PGresult* r = PQgetResult(m_conn)) {
                if (!error) {
                    if (PQresultStatus(r) != PGRES_COMMAND_OK)
                        error = isUniqueViolation(r)
                                    ? DbError{DbError::Code::KeyViolation, messages::keyViolation(t.fileName)}
                                    : failure(doing, r);
                    else if (std::strcmp(PQcmdTuples(r), "0") == 0)
                        error = {DbError::Code::NoRecord, messages::recordDeletedByOther(t.fileName)};
                }
                PQclear(r);
            }
        }
        if (sent < to && !error)
            error = failure(doing);
        while (PGresult* r = PQgetResult(m_conn)) {
            const bool sync = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
            PQclear(r);
            if (sync)
                break;
        }
        if (PQstatus(m_conn) == CONNECTION_BAD)
            break;
    }
    (void)PQexitPipelineMode(m_conn);
    if (PQstatus(m_conn) == CONNECTION_BAD && reconnectIfDropped())
        return {DbError::Code::StoreFailure,
                messages::connectionLost(doing, PQstatus(m_conn) == CONNECTION_OK)};
    return error;
}

DbError PostgresBackend::holdsTables(bool* out) {
    DbError error;
    PgParams p;
    Result r(run("SELECT count(*) FROM pg_catalog.pg_tables WHERE schemaname = current_schema()", p, &error,
                 messages::settingUpStore(m_address.describe())));
    if (!r.pgResult)
        return error;
    *out = readInt64(r.pgResult) > 0;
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
    noteOwnChange(t);
    // The change trigger; a user who may not add it to a table of an older store works on
    // without a change mark. Inside a transaction a failed statement would end it: a savepoint
    // keeps it going.
    if (m_inTransaction && command("SAVEPOINT chronodex_trigger", doing))
        return failure(doing);
    if (DbError e = addChangeTrigger(t)) {
        qWarning("%s", qPrintable(e.message));
        if (m_inTransaction)
            if (DbError r = command("ROLLBACK TO SAVEPOINT chronodex_trigger", doing))
                return r;
        if (m_watching)
            (void)command("UNLISTEN *", doing);
        m_watching = false;
    }
    if (m_inTransaction)
        if (DbError e = command("RELEASE SAVEPOINT chronodex_trigger", doing))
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
    return r.pgResult && readInt64(r.pgResult) > 0;
}

DbError PostgresBackend::checkFields(const TableDef& t) {
    DbError error;
    PgParams p;
    p.add(FieldType::Alpha, t.sqlName);
    Result r(
        run("SELECT column_name::text FROM information_schema.columns WHERE table_schema = "
            "current_schema() AND table_name = $1",
            p, &error, messages::reading(t.fileName)));
    if (!r.pgResult)
        return error;
    QSet<QString> stored;
    for (int i = 0; i < PQntuples(r.pgResult); ++i)
        stored.insert(
            QString::fromUtf8(PQgetvalue(r.pgResult, i, 0), PQgetlength(r.pgResult, i, 0)).toLower());
    return sqltext::checkStoredFields(t, stored);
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
    if (!r.pgResult)
        return error;
    if (PQntuples(r.pgResult) > 0)
        *out = readRow(r.pgResult, 0, t);
    else
        out->reset();
    return {};
}

DbError PostgresBackend::insert(const TableDef& t, Row& row) {
    if (row.partial)
        return {DbError::Code::PartialRecord, messages::partialRecord(t.fileName)};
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
    if (!r.pgResult)
        return error.code == DbError::Code::KeyViolation
                   ? DbError{DbError::Code::KeyViolation, messages::keyViolation(t.fileName)}
                   : error;
    if (PQntuples(r.pgResult) == 0)
        return {DbError::Code::KeyViolation, messages::keyViolation(t.fileName)};
    row.rid = readInt64(r.pgResult);
    noteOwnChange(t);
    return {};
}

DbError PostgresBackend::insertMany(const TableDef& t, QList<Row>& rows) {
    if (rows.isEmpty())
        return {};
    for (const Row& row : std::as_const(rows))
        if (row.partial)
            return {DbError::Code::PartialRecord, messages::partialRecord(t.fileName)};
    return copyRows(quoted(t.sqlName), t, rows, false);
}

DbError PostgresBackend::copyRows(const QByteArray& into, const TableDef& t, const QList<Row>& rows,
                                  bool withPosition) {
    if (DbError e = copySend(into, t, rows, withPosition))
        return e;
    return copyResult(t);
}

DbError PostgresBackend::copySend(const QByteArray& into, const TableDef& t, const QList<Row>& rows,
                                  bool withPosition) {
    if (!m_conn)
        return {DbError::Code::StoreFailure, messages::storeNotOpen()};
    if (m_transactionLost)
        return lostTransaction();
    const QString doing = messages::writing(t.fileName);
    const QByteArray sql = "COPY " + into + " (" + (withPosition ? "\"n\", " : "") + fieldList(t) +
                           ") FROM STDIN (FORMAT binary)";
    Result start(PQexec(m_conn, sql.constData()));
    if (PQresultStatus(start.pgResult) != PGRES_COPY_IN) {
        DbError e = failure(doing, start.pgResult);
        if (reconnectIfDropped())
            return {DbError::Code::StoreFailure,
                    messages::connectionLost(doing, PQstatus(m_conn) == CONNECTION_OK)};
        return e;
    }
    // The binary copy form: a signature, flags and header extension, then per row the number of
    // fields and each field as its length and its bytes, and -1 at the end.
    QByteArray buffer;
    buffer.reserve(2 * kCopyMessageBytes);
    buffer.append("PGCOPY\n\377\r\n\0", 11);
    putInt32(buffer, 0);
    putInt32(buffer, 0);
    bool sent = true;
    const auto flush = [&] {
        if (sent && PQputCopyData(m_conn, buffer.constData(), int(buffer.size())) != 1)
            sent = false;
        buffer.resize(0);  // keeps the buffer's room
    };
    const std::int16_t columns = std::int16_t(t.fields.size() + (withPosition ? 1 : 0));
    for (qsizetype n = 0; n < rows.size(); ++n) {
        char count[2];
        qToBigEndian(columns, count);
        buffer.append(count, 2);
        if (withPosition) {
            putInt32(buffer, 8);
            putInt64(buffer, n);
        }
        const Row& row = rows[n];
        for (int i = 0; i < t.fields.size(); ++i)
            appendCopyField(buffer, t.fields[i].type, row.values.value(i));
        if (buffer.size() >= kCopyMessageBytes)
            flush();
    }
    char end[2];
    qToBigEndian(std::int16_t(-1), end);
    buffer.append(end, 2);
    flush();
    PQputCopyEnd(m_conn, sent ? nullptr : "client failed to send");
    return {};
}

DbError PostgresBackend::copyResult(const TableDef& t) {
    const QString doing = messages::writing(t.fileName);
    DbError error;
    while (PGresult* r = PQgetResult(m_conn)) {
        if (!error && PQresultStatus(r) != PGRES_COMMAND_OK) {
            error = isUniqueViolation(r)
                        ? DbError{DbError::Code::KeyViolation, messages::keyViolation(t.fileName)}
                        : failure(doing, r);
        }
        PQclear(r);
    }
    noteOwnChange(t);
    if (error && reconnectIfDropped())
        return {DbError::Code::StoreFailure,
                messages::connectionLost(doing, PQstatus(m_conn) == CONNECTION_OK)};
    return error;
}

bool PostgresBackend::newRowsByCopy(const TableDef& t) const {
    // Outside a transaction a failed COPY could not be undone apart from the rest: row by row.
    return m_inTransaction && !t.primary.fields.isEmpty();
}

DbError PostgresBackend::insertNew(const TableDef& t, QList<Row>& rows, QList<bool>* written,
                                   qsizetype* done) {
    *done = 0;
    written->fill(false, rows.size());
    if (rows.isEmpty())
        return {};
    for (const Row& row : std::as_const(rows))
        if (row.partial)
            return {DbError::Code::PartialRecord, messages::partialRecord(t.fileName)};
    if (!newRowsByCopy(t))
        return StoreBackend::insertNew(t, rows, written, done);
    if (DbError e = command("SAVEPOINT chronodex_new_rows", messages::writing(t.fileName)))
        return e;
    if (m_heldKeysLastBlock.contains(t.sqlName))
        return endNew(t, rows, insertThroughStaging(t, rows, written), true, written, done);
    return endNew(t, rows, copyRows(quoted(t.sqlName), t, rows, false), false, written, done);
}

void PostgresBackend::sendNew(const TableDef& t, QList<Row> rows) {
    m_newSent = false;
    m_newSendError = {};
    const bool partial = std::any_of(rows.cbegin(), rows.cend(), [](const Row& r) { return r.partial; });
    if (!rows.isEmpty() && !partial && newRowsByCopy(t) && !m_heldKeysLastBlock.contains(t.sqlName)) {
        m_newSendError = command("SAVEPOINT chronodex_new_rows", messages::writing(t.fileName));
        if (!m_newSendError) {
            m_newSendError = copySend(quoted(t.sqlName), t, rows, false);
            m_newSent = true;
        }
    }
    StoreBackend::sendNew(t, std::move(rows));
}

DbError PostgresBackend::finishNew(QList<bool>* written, qsizetype* done) {
    if (!m_newSent && !m_newSendError)
        return StoreBackend::finishNew(written, done);
    const TableDef* t = m_newTable;
    QList<Row> rows = std::exchange(m_newRows, {});
    m_newTable = nullptr;
    *done = 0;
    written->fill(false, rows.size());
    const DbError sendError = std::exchange(m_newSendError, {});
    if (!std::exchange(m_newSent, false))
        return sendError;  // not even the savepoint was made
    return endNew(*t, rows, sendError ? sendError : copyResult(*t), false, written, done);
}

DbError PostgresBackend::endNew(const TableDef& t, QList<Row>& rows, DbError e, bool staged,
                                QList<bool>* written, qsizetype* done) {
    const QString doing = messages::writing(t.fileName);
    if (!staged) {
        if (!e) {
            written->fill(true);
        } else if (e.code == DbError::Code::KeyViolation) {
            m_heldKeysLastBlock.insert(t.sqlName);
            e = command("ROLLBACK TO SAVEPOINT chronodex_new_rows", doing);
            if (!e)
                e = insertThroughStaging(t, rows, written);
        }
    }
    if (!e) {
        if (!written->contains(false))
            m_heldKeysLastBlock.remove(t.sqlName);
        *done = rows.size();
        return command("RELEASE SAVEPOINT chronodex_new_rows", doing);
    }
    // Something else failed (a value the server refuses, a lost connection): the block is undone
    // and written again row by row, which finds the row and keeps the ones before it.
    if (m_transactionLost || PQstatus(m_conn) != CONNECTION_OK)
        return e;
    if (DbError r = command("ROLLBACK TO SAVEPOINT chronodex_new_rows", doing))
        return r;
    const DbError rowError = StoreBackend::insertNew(t, rows, written, done);
    if (rowError) {
        // The failed statement ended the savepoint's work: the rows before it once more.
        if (DbError r = command("ROLLBACK TO SAVEPOINT chronodex_new_rows", doing))
            return r;
        QList<Row> before = rows.mid(0, *done);
        qsizetype again = 0;
        if (DbError r = StoreBackend::insertNew(t, before, written, &again))
            return r;
        written->resize(rows.size());
        if (DbError r = command("RELEASE SAVEPOINT chronodex_new_rows", doing))
            return r;
        return rowError;
    }
    return command("RELEASE SAVEPOINT chronodex_new_rows", doing);
}

DbError PostgresBackend::insertThroughStaging(const TableDef& t, const QList<Row>& rows,
                                              QList<bool>* written) {
    const QString doing = messages::writing(t.fileName);
    // A table of this session only, without indexes, triggers or log: filling it costs little
    // beside the table's own inserts. Emptied before each use, gone with the session.
    const QByteArray staging = quoted("chronodex_new_" + t.sqlName);
    QByteArray columns = "\"n\" bigint";
    for (const FieldDef& f : t.fields)
        columns += ", " + quoted(f.name) + ' ' + columnTypeName(f.type);
    const QByteArray prepare =
        "CREATE TEMP TABLE IF NOT EXISTS " + staging + " (" + columns + "); TRUNCATE " + staging;
    if (DbError e = command(prepare.constData(), doing))
        return e;
    if (DbError e = copyRows(staging, t, rows, true))
        return e;
    // The rows go in in their order, so that of two with one key the first is written; the
    // positions of the written ones come back through their keys.
    const QList<int>& key = t.primary.fields;
    QByteArray keyMatch, keyList;
    for (int i = 0; i < key.size(); ++i) {
        const QByteArray name = quoted(t.fields[key[i]].name);
        keyMatch += (i ? " AND s." : "s.") + name + " = a." + name;
        keyList += (i ? ", " : "") + name;
    }
    const QByteArray sql =
        "WITH a AS (INSERT INTO " + quoted(t.sqlName) + " (" + fieldList(t) + ") SELECT " + fieldList(t) +
        " FROM " + staging + " ORDER BY \"n\" ON CONFLICT DO NOTHING RETURNING " + keyList +
        ") SELECT min(s.\"n\") FROM a JOIN " + staging + " s ON " + keyMatch + " GROUP BY " + [&] {
            QByteArray g;
            for (int i = 0; i < key.size(); ++i)
                g += (i ? ", a." : "a.") + quoted(t.fields[key[i]].name);
            return g;
        }();
    Result r(PQexec(m_conn, sql.constData()));
    noteOwnChange();
    if (PQresultStatus(r.pgResult) != PGRES_TUPLES_OK) {
        DbError e = failure(doing, r.pgResult);
        if (reconnectIfDropped())
            return {DbError::Code::StoreFailure,
                    messages::connectionLost(doing, PQstatus(m_conn) == CONNECTION_OK)};
        return e;
    }
    for (int i = 0; i < PQntuples(r.pgResult); ++i) {
        const qsizetype n = std::strtoll(PQgetvalue(r.pgResult, i, 0), nullptr, 10);
        if (n >= 0 && n < written->size())
            (*written)[n] = true;
    }
    return {};
}

DbError PostgresBackend::update(const TableDef& t, const Row& row) {
    if (row.partial)
        return {DbError::Code::PartialRecord, messages::partialRecord(t.fileName)};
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
    if (!r.pgResult)
        return error.code == DbError::Code::KeyViolation
                   ? DbError{DbError::Code::KeyViolation, messages::keyViolation(t.fileName)}
                   : error;
    if (std::strcmp(PQcmdTuples(r.pgResult), "0") != 0) {
        noteOwnChange(t);
        return {};
    }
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
    noteOwnChange(t);
    return r.pgResult ? DbError() : error;
}

DbError PostgresBackend::removeWhere(const TableDef& t, const Condition& where, std::int64_t* removed) {
    return deleteRows(t, where, {}, nullptr, removed);
}

DbError PostgresBackend::removeReturning(const TableDef& t, const Condition& where, const QList<int>& fields,
                                         QList<QList<Value>>* removed) {
    removed->clear();
    return deleteRows(t, where, fields, removed, nullptr);
}

DbError PostgresBackend::deleteRows(const TableDef& t, const Condition& where, const QList<int>& fields,
                                    QList<QList<Value>>* returned, std::int64_t* removed) {
    QByteArray sql;
    QList<Param> params;
    if (DbError e = sqltext::compileCondition(t, where, kDialect, sql, params))
        return e;
    PgParams p;
    for (const Param& param : std::as_const(params))
        p.add(param.type, param.value);
    QByteArray statement = "DELETE FROM " + quoted(t.sqlName) + " WHERE " + sql;
    for (int i = 0; i < fields.size(); ++i)
        statement += (i == 0 ? " RETURNING " : ", ") + quoted(t.fields[fields[i]].name);
    DbError error;
    Result r(run(numbered(statement), p, &error, messages::deletingFrom(t.fileName)));
    noteOwnChange(t);
    if (!r.pgResult)
        return error;
    if (removed)
        *removed = QByteArray(PQcmdTuples(r.pgResult)).toLongLong();
    if (!returned)
        return {};
    const int rows = PQntuples(r.pgResult);
    returned->reserve(rows);
    for (int i = 0; i < rows; ++i) {
        QList<Value> values;
        values.reserve(fields.size());
        for (int c = 0; c < fields.size(); ++c)
            values.append(decode(t.fields[fields[c]].type, PQgetvalue(r.pgResult, i, c),
                                 PQgetlength(r.pgResult, i, c)));
        returned->append(std::move(values));
    }
    return {};
}

DbError PostgresBackend::empty(const TableDef& t) {
    return removeWhere(t, Condition(), nullptr);
}

DbError PostgresBackend::begin() {
    if (DbError e = command("BEGIN", messages::startingTransaction()))
        return e;
    m_inTransaction = true;
    m_writeTransaction = true;
    noteOwnChange();
    m_beginMark.reset();
    m_beginMarkRead = false;
    PgParams p;
    p.addInt64(kWriteLock);
    DbError error;
    Result r(run("SELECT pg_advisory_xact_lock($1)", p, &error, messages::startingTransaction()));
    if (!r.pgResult) {
        if (DbError e = rollback())
            qWarning("%s", qPrintable(e.message));
        return error;
    }
    m_changesAtBegin = m_changes;
    return {};
}

DbError PostgresBackend::beginSnapshot() {
    if (DbError e =
            command("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY", messages::startingTransaction()))
        return e;
    m_inTransaction = true;
    noteOwnChange();
    return {};
}

DbError PostgresBackend::commit() {
    if (!m_conn)
        return {DbError::Code::StoreFailure, messages::storeNotOpen()};
    if (std::exchange(m_transactionLost, false)) {
        m_writeTransaction = false;
        noteOwnChange();
        return lostTransaction();
    }
    // The mark after this commit: the next id after the transaction's own, or the mark of its
    // begin when it wrote nothing (it took no id).
    std::optional<std::uint64_t> mark;
    if (m_beginMark) {
        DbError error;
        PgParams p;
        Result id(run("SELECT pg_current_xact_id_if_assigned()::text::bigint", p, &error,
                      messages::savingChanges()));
        if (id.pgResult && PQntuples(id.pgResult) == 1)
            mark = PQgetisnull(id.pgResult, 0, 0) ? m_beginMark
                                                  : std::optional(std::uint64_t(readInt64(id.pgResult)) + 1);
    }
    Result r(PQexec(m_conn, "COMMIT"));
    m_inTransaction = false;
    m_writeTransaction = false;
    noteOwnChange();
    if (PQresultStatus(r.pgResult) != PGRES_COMMAND_OK) {
        DbError e = failure(messages::savingChanges(), r.pgResult);
        if (reconnectIfDropped())
            return {DbError::Code::StoreFailure,
                    messages::connectionLost(messages::savingChanges(), PQstatus(m_conn) == CONNECTION_OK)};
        return e;
    }
    // A transaction that failed on the server ends in a rollback, which COMMIT reports quietly.
    if (std::strcmp(PQcmdStatus(r.pgResult), "COMMIT") != 0)
        return {DbError::Code::StoreFailure, messages::transactionRolledBack()};
    m_commitMark = mark;
    return {};
}

DbError PostgresBackend::lostTransaction() const {
    return {DbError::Code::StoreFailure, messages::connectionLost(messages::savingChanges(), true)};
}

DbError PostgresBackend::rollback() {
    m_transactionLost = false;
    m_inTransaction = false;
    m_writeTransaction = false;
    noteOwnChange();
    if (!m_conn || PQtransactionStatus(m_conn) == PQTRANS_IDLE)
        return {};
    return command("ROLLBACK", messages::savingChanges());
}

namespace {

// A blank in a column of that type, for the rows of a column added afterwards.
QByteArray blankLiteral(FieldType type) {
    switch (type) {
        case FieldType::Alpha:
            return "''";
        case FieldType::Number:
        case FieldType::Time:
            return "'-1.7976931348623157e308'::double precision";
        case FieldType::Date:
            return "'-infinity'::date";
        default:
            return "(-9223372036854775807 - 1)";
    }
}

// The columns a stored index should hold, as the index layout query lists them.
QByteArray expectedIndexColumns(const TableDef& t, const StoredIndex& ix) {
    QByteArray out;
    for (int f : ix.def->order)
        out += (out.isEmpty() ? "" : ",") + t.fields[f].name.toUtf8();
    if (!ix.def->unique)
        out += ",_rid";
    return out;
}

}  // namespace

// Step 2: the system record's Hrs_max, blank in the rows there are; a table made from the
// catalogue has no default, so the one that fills the rows goes again.
DbError PostgresBackend::addSystemLongestDay() {
    const TableDef* t = Catalogue::find(u"System.db");
    QHash<QString, QByteArray> columns;
    if (!t)
        return {};
    if (DbError e = storedColumns(*t, &columns))
        return e;
    const QString name = QStringLiteral("Hrs_max");
    if (columns.isEmpty() || columns.contains(name))
        return {};
    const FieldDef& f = t->fields.at(t->fieldIndex(name));
    const QString doing = messages::writing(t->fileName);
    const QByteArray table = "ALTER TABLE " + quoted(t->sqlName);
    if (DbError e = command((table + " ADD COLUMN " + quoted(f.name) + ' ' + columnType(f.type) +
                             " DEFAULT " + blankLiteral(f.type))
                                .constData(),
                            doing))
        return e;
    return command((table + " ALTER COLUMN " + quoted(f.name) + " DROP DEFAULT").constData(), doing);
}

DbError PostgresBackend::snapshotTo(const QString& file) {
    // The snapshot of a server store is an embedded store file of the same tables, read in one
    // repeatable-read transaction: the backup archives it as it archives a data folder's store,
    // and a repair keeps it as the store was. Like a data folder's file it keeps what it finds:
    // a table that is missing is empty in the copy, a missing column blank, and rows that repeat
    // a key whose unique index is gone stay, without that index (snapshotTable).
    SqliteBackend target;
    if (DbError e = target.open(file, true))
        return e;
    if (DbError e = beginSnapshot())
        return e;
    DbError e = target.begin();
    if (!e)
        e = target.stampSchema();
    for (const TableDef& t : Catalogue::tables()) {
        if (e || t.dbase)
            continue;
        e = target.createTable(t);
        if (!e)
            e = snapshotTable(t, target);
    }
    if (DbError r = rollback())
        qWarning("%s", qPrintable(r.message));
    if (e) {
        if (DbError r = target.rollback())
            qWarning("%s", qPrintable(r.message));
        return e;
    }
    return target.commit();
}

DbError PostgresBackend::snapshotTable(const TableDef& t, StoreBackend& target) {
    QHash<QString, QByteArray> columns;
    if (DbError e = storedColumns(t, &columns))
        return e;
    if (columns.isEmpty())
        return {};
    // Each column read as the type of its field, so that the rows decode as they do from a sound
    // table; a missing one as blanks.
    QByteArray select = "SELECT \"_rid\"";
    for (const FieldDef& f : t.fields)
        select += ", " + (columns.contains(f.name)
                              ? "CAST(" + quoted(f.name) + " AS " + columnTypeName(f.type) + ')'
                              : blankLiteral(f.type));
    select += " FROM " + quoted(t.sqlName);
    const QByteArray batchSql = select + " WHERE \"_rid\" > $1 ORDER BY \"_rid\" LIMIT 20000";
    if (DbError e = target.beginBulkLoad(t))
        return e;
    std::int64_t last = std::numeric_limits<std::int64_t>::min(), read = 0;
    for (;;) {
        PgParams p;
        p.addInt64(last);
        DbError error;
        Result r(run(batchSql, p, &error, messages::reading(t.fileName)));
        if (!r.pgResult)
            return error;
        const int n = PQntuples(r.pgResult);
        if (n == 0)
            break;
        QList<Row> rows;
        rows.reserve(n);
        for (int i = 0; i < n; ++i)
            rows.append(readRow(r.pgResult, i, t));
        last = rows.last().rid;
        read += n;
        if (DbError e = target.insertMany(t, rows))
            return e;
    }
    DbError error;
    PgParams none;
    Result count(
        run("SELECT count(*) FROM " + quoted(t.sqlName), none, &error, messages::counting(t.fileName)));
    if (!count.pgResult)
        return error;
    if (readInt64(count.pgResult) != read)
        return {DbError::Code::StoreFailure,
                messages::copyCountMismatch(t.fileName, readInt64(count.pgResult), read)};
    const DbError built = target.endBulkLoad(t);
    // Rows that repeat a key stay as they are, as in the server's table: the copy's own check
    // finds them, and a repair of the copy keeps the first of each key.
    return built.code == DbError::Code::KeyViolation ? DbError() : built;
}

DbError PostgresBackend::storedColumns(const TableDef& t, QHash<QString, QByteArray>* out) {
    out->clear();
    DbError error;
    PgParams p;
    p.add(FieldType::Alpha, t.sqlName);
    Result r(
        run("SELECT column_name::text, data_type::text FROM information_schema.columns WHERE table_schema = "
            "current_schema() AND table_name = $1",
            p, &error, messages::reading(t.fileName)));
    if (!r.pgResult)
        return error;
    for (int i = 0; i < PQntuples(r.pgResult); ++i)
        out->insert(QString::fromUtf8(PQgetvalue(r.pgResult, i, 0), PQgetlength(r.pgResult, i, 0)),
                    QByteArray(PQgetvalue(r.pgResult, i, 1), PQgetlength(r.pgResult, i, 1)));
    return {};
}

DbError PostgresBackend::indexMatches(const TableDef& t, const StoredIndex& ix, bool* exists, bool* matches) {
    // The index's table, whether it is unique and usable, and its columns in order.
    DbError error;
    PgParams p;
    p.add(FieldType::Alpha, QString::fromUtf8(ix.name));
    Result r(
        run("SELECT i.indisunique::int::int8, i.indisvalid::int::int8, t.relname::text, "
            "string_agg(coalesce(a.attname::text, '?'), ',' ORDER BY k.n) "
            "FROM pg_catalog.pg_class c JOIN pg_catalog.pg_index i ON i.indexrelid = c.oid "
            "JOIN pg_catalog.pg_class t ON t.oid = i.indrelid "
            "CROSS JOIN LATERAL unnest(i.indkey::int2[]) WITH ORDINALITY AS k(attnum, n) "
            "LEFT JOIN pg_catalog.pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = k.attnum "
            "WHERE c.relname = $1 AND c.relnamespace = "
            "(SELECT oid FROM pg_catalog.pg_namespace WHERE nspname = current_schema()) "
            "GROUP BY i.indisunique, i.indisvalid, t.relname",
            p, &error, messages::readingIndex(QString::fromUtf8(ix.name))));
    if (!r.pgResult)
        return error;
    *exists = PQntuples(r.pgResult) > 0;
    *matches =
        *exists && readInt64(r.pgResult) == (ix.def->unique ? 1 : 0) &&
        qFromBigEndian<std::int64_t>(PQgetvalue(r.pgResult, 0, 1)) == 1 &&
        QByteArray(PQgetvalue(r.pgResult, 0, 2), PQgetlength(r.pgResult, 0, 2)) == t.sqlName.toUtf8() &&
        QByteArray(PQgetvalue(r.pgResult, 0, 3), PQgetlength(r.pgResult, 0, 3)) ==
            expectedIndexColumns(t, ix);
    return {};
}

DbError PostgresBackend::checkTable(const TableDef& t, int, TableCheck* out) {
    // The server keeps its own pages sound and a reader never waits for a writer: what can be
    // wrong is what somebody changed by hand, a table, a column or an index, and rows that
    // repeat a unique key whose index is gone.
    *out = {};
    QHash<QString, QByteArray> columns;
    if (DbError e = storedColumns(t, &columns))
        return e;
    if (columns.isEmpty()) {
        out->status = TableCheck::Status::Damaged;
        out->findings << QStringLiteral("La table %1 manque.").arg(t.fileName);
        return {};
    }
    QSet<QString> absent;
    for (const FieldDef& f : t.fields) {
        if (!columns.contains(f.name)) {
            absent.insert(f.name);
            out->findings << QStringLiteral("Colonne absente : %1").arg(f.name);
        } else if (columns.value(f.name) != columnTypeName(f.type)) {
            out->findings << QStringLiteral("La colonne %1 est de type %2 au lieu de %3")
                                 .arg(f.name, QString::fromUtf8(columns.value(f.name)),
                                      QString::fromUtf8(columnTypeName(f.type)));
        }
    }
    for (const StoredIndex& ix : storedIndexes(t)) {
        bool exists = false, matches = false;
        if (DbError e = indexMatches(t, ix, &exists, &matches))
            return e;
        if (matches)
            continue;
        out->findings << (exists ? QStringLiteral("Index différent : %1")
                                 : QStringLiteral("Index absent : %1"))
                             .arg(QString::fromUtf8(ix.name));
        bool keyReadable = ix.def->unique;
        for (int f : ix.def->order)
            keyReadable = keyReadable && !absent.contains(t.fields[f].name);
        if (!keyReadable)
            continue;
        DbError error;
        PgParams none;
        Result r(run("SELECT coalesce(sum(n - 1), 0)::bigint FROM (SELECT count(*) AS n FROM " +
                         quoted(t.sqlName) + " GROUP BY " +
                         rowValue(t, ix.def->order, false).mid(1).chopped(1) + ") AS keys",
                     none, &error, messages::reading(t.fileName)));
        if (!r.pgResult)
            return error;
        if (const std::int64_t repeated = readInt64(r.pgResult))
            out->findings << QStringLiteral("%1 lignes répètent une clé de %2")
                                 .arg(repeated)
                                 .arg(QString::fromUtf8(ix.name));
    }
    out->status = out->findings.isEmpty() ? TableCheck::Status::Good : TableCheck::Status::Damaged;
    return {};
}

DbError PostgresBackend::rebuildTable(const TableDef& t, const TableCheck&, TableRebuild* out) {
    // In place, in one write transaction: a missing table is made empty, missing columns are
    // added with blanks, an index that differs is dropped, the rows that repeat a unique key
    // whose index is gone are taken out (the first of each key stays), and the missing indexes
    // are built. The table is checked again before the commit; what is still wrong (a column of
    // another type) rolls everything back and is named in the error.
    *out = {};
    if (DbError e = begin())
        return e;
    // The table is made again: its counts are not the ones kept, whether this commits or not.
    noteOwnChange(t);
    const auto failed = [this](const DbError& e) {
        if (DbError r = rollback())
            qWarning("%s", qPrintable(r.message));
        return e;
    };
    const QString doing = messages::writing(t.fileName);
    QHash<QString, QByteArray> columns;
    if (DbError e = storedColumns(t, &columns))
        return failed(e);
    if (!columns.isEmpty()) {
        for (const FieldDef& f : t.fields) {
            if (columns.contains(f.name))
                continue;
            const QByteArray table = "ALTER TABLE " + quoted(t.sqlName);
            const QByteArray add =
                table + " ADD COLUMN " + quoted(f.name) + ' ' + columnType(f.type) +
                (f.type == FieldType::Alpha ? QByteArray() : " DEFAULT " + blankLiteral(f.type));
            if (DbError e = command(add.constData(), doing))
                return failed(e);
            if (f.type != FieldType::Alpha) {
                const QByteArray drop = table + " ALTER COLUMN " + quoted(f.name) + " DROP DEFAULT";
                if (DbError e = command(drop.constData(), doing))
                    return failed(e);
            }
        }
        for (const StoredIndex& ix : storedIndexes(t)) {
            bool exists = false, matches = false;
            if (DbError e = indexMatches(t, ix, &exists, &matches))
                return failed(e);
            if (matches)
                continue;
            if (exists) {
                const QByteArray drop = "DROP INDEX " + quoted(QString::fromUtf8(ix.name));
                if (DbError e = command(drop.constData(), doing))
                    return failed(e);
            }
            if (!ix.def->unique)
                continue;
            const QByteArray key = rowValue(t, ix.def->order, false, "a.");
            DbError error;
            PgParams none;
            Result r(run("WITH gone AS (DELETE FROM " + quoted(t.sqlName) +
                             " WHERE \"_rid\" IN (SELECT a.\"_rid\" FROM " + quoted(t.sqlName) + " a JOIN " +
                             quoted(t.sqlName) + " b ON " + key + " = " +
                             rowValue(t, ix.def->order, false, "b.") +
                             " AND a.\"_rid\" > b.\"_rid\") RETURNING *) SELECT " + columnList(t) +
                             " FROM gone ORDER BY \"_rid\"",
                         none, &error, doing));
            if (!r.pgResult)
                return failed(error);
            for (int i = 0; i < PQntuples(r.pgResult); ++i)
                out->refused.append(readRow(r.pgResult, i, t));
        }
    }
    if (DbError e = createTable(t))
        return failed(e);
    TableCheck after;
    if (DbError e = checkTable(t, 0, &after))
        return failed(e);
    if (after.status != TableCheck::Status::Good)
        return failed({DbError::Code::StoreFailure,
                       messages::tableStillDamaged(t.fileName, after.findings.join(QStringLiteral("; ")))});
    std::unique_ptr<CursorPlan> all;
    if (DbError e = plan({&t, {}, Condition(), nullptr}, &all))
        return failed(e);
    if (DbError e = all->count(&out->rowsKept))
        return failed(e);
    return commit();
}

DbError PostgresBackend::beginBulkLoad(const TableDef& t) {
    if (!m_inTransaction || !m_conn || PQtransactionStatus(m_conn) != PQTRANS_INTRANS)
        return {DbError::Code::StoreFailure, messages::bulkLoadOutsideTransaction(t.fileName)};
    DbError error;
    PgParams none;
    Result r(run("SELECT count(*) FROM (SELECT 1 FROM " + quoted(t.sqlName) + " LIMIT 1) AS one", none,
                 &error, messages::reading(t.fileName)));
    if (!r.pgResult)
        return error;
    if (readInt64(r.pgResult) > 0)
        return {DbError::Code::StoreFailure, messages::bulkLoadNotEmpty(t.fileName)};
    const QString doing = messages::writing(t.fileName);
    for (const StoredIndex& ix : storedIndexes(t)) {
        const QByteArray sql = "DROP INDEX IF EXISTS " + quoted(QString::fromUtf8(ix.name));
        if (DbError e = command(sql.constData(), doing))
            return e;
    }
    return {};
}

DbError PostgresBackend::endBulkLoad(const TableDef& t) {
    if (!m_conn)
        return {DbError::Code::StoreFailure, messages::storeNotOpen()};
    if (m_transactionLost)
        return lostTransaction();
    const QString doing = messages::writing(t.fileName);
    for (const StoredIndex& ix : storedIndexes(t)) {
        Result r(PQexec(m_conn, createIndexSql(t, ix).constData()));
        if (PQresultStatus(r.pgResult) != PGRES_COMMAND_OK) {
            // A unique index finds the key that the rows repeat here.
            if (isUniqueViolation(r.pgResult))
                return {DbError::Code::KeyViolation, messages::keyViolation(t.fileName)};
            DbError e = failure(doing, r.pgResult);
            if (reconnectIfDropped())
                return {DbError::Code::StoreFailure,
                        messages::connectionLost(doing, PQstatus(m_conn) == CONNECTION_OK)};
            return e;
        }
    }
    // The planner's figures for the table, which autovacuum would gather only later.
    return command(("ANALYZE " + quoted(t.sqlName)).constData(), doing);
}

}  // namespace chronodex::db
