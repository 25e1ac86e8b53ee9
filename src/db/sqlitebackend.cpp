#include "sqlitebackend.h"

#include "enginemessages.h"

#include <sqlite3.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QThread>
#include <QUrl>
#include <array>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include "fileio/posixcompat.h"

#include "fileio/filereplace.h"
#include "fileio/outputfile.h"
#include "sqltext.h"
#include "storeclaim.h"
#include "valuefit.h"

namespace chronodex::db {

namespace {

constexpr std::int64_t kBlankInteger = SqliteBackend::kBlankInteger;
constexpr double kBlankReal = SqliteBackend::kBlankReal;
constexpr int kBusyTimeoutMs = SqliteBackend::kBusyTimeoutMs;
// How long the probe waits for a lock before it takes the store to be in use. It is separate from
// the waiting time of normal work.
constexpr int kInUseBusyMs = 300;
const QStringList kCompanionSuffixes = {QStringLiteral("-wal"), QStringLiteral("-shm"),
                                        QStringLiteral("-journal")};

// access() also fails for a file that does not exist, so a caller that must tell the two apart
// checks for existence first, as open() does.
bool writable(const QString& path) {
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}

// How a store that cannot be written is opened. In WAL mode a reader needs the "-shm" file; in a
// folder that cannot be written it can neither be created nor, when absent, is there any
// writer (a writer would have made it), so the file is then read as it stands.
QByteArray readOnlyUri(const QString& file) {
    // The folder matters as well as the file, because SQLite creates its companion files beside
    // the store.
    const QString folder = QFileInfo(file).absolutePath();
    const bool walPresent =
        QFileInfo::exists(file + QStringLiteral("-wal")) && QFileInfo::exists(file + QStringLiteral("-shm"));
    // immutable=1 tells SQLite that nothing can change the file, so it takes no locks and looks
    // for no "-wal". It is used just when the folder cannot be written and the "-wal" and "-shm"
    // pair is not complete; otherwise commits still held in the "-wal" would be missed.
    const char* query = writable(folder) || walPresent ? "?mode=ro" : "?mode=ro&immutable=1";
    // The encoding turns a '?' or '#' in the path into %3F or %23, so that SQLite does not read
    // the rest of the file name as options.
    return QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()).toEncoded() + query;
}

// A connection that only looks: no lock of ours, no WAL switch, closed at once.
struct Probe {
    sqlite3* db = nullptr;
    // SQLite usually hands out a connection even when opening fails, so it is closed in both
    // cases; closing a null one does nothing.
    ~Probe() { sqlite3_close_v2(db); }
};

// A program of another kind that has read from the store holds a shared lock on it in WAL mode;
// the exclusive locking mode needs the file to itself.
bool sqliteConnectionsOpen(const QString& file) {
    Probe probe;
    // Without SQLITE_OPEN_CREATE a missing file is not created by the look. A store that fails to
    // open is answered as having no other connections.
    if (sqlite3_open_v2(file.toUtf8().constData(), &probe.db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return false;
    sqlite3_busy_timeout(probe.db, kInUseBusyMs);
    // The locking mode must be set before the first access: in WAL mode BEGIN EXCLUSIVE alone
    // still lets readers in, while the exclusive mode asks for the whole file. The batch stops at
    // its first error, which is then the result.
    const char* sql =
        "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; SELECT count(*) FROM sqlite_master; ROLLBACK;";
    const int rc = sqlite3_exec(probe.db, sql, nullptr, nullptr, nullptr);
    // The low byte holds the primary code, so the finer kinds of busy count too:
    // SQLITE_BUSY_RECOVERY is 261, and 261 & 0xff is 5, SQLITE_BUSY. Other errors do not count as
    // use.
    return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
}

int pragmaValue(sqlite3* db, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    int value = 0;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        value = sqlite3_column_int(statement, 0);
    sqlite3_finalize(statement);
    return value;
}

bool notADatabase(int rc) {
    return (rc & 0xff) == SQLITE_NOTADB || (rc & 0xff) == SQLITE_CORRUPT;
}

class SqliteStoreClaim : public StoreClaim {
public:
    explicit SqliteStoreClaim(const QString& file) : m_file(file) {}
    StoreLock& lock() { return m_lock; }

    DbError replaceWith(const QString& restoredFile) override {
        if (DbError e = SqliteBackend::checkReplacement(restoredFile, m_file))
            return e;
        if (QFileInfo::exists(m_file)) {
            // The store keeps the restored file's date, as a file restored by a rename does.
#ifdef _WIN32
            // Windows has no utimensat: Qt sets the time through the file's handle.
            const QDateTime restoredDate = QFileInfo(restoredFile).lastModified();
            bool noStoreInPlace = false;
            DbError e = copyInto(restoredFile, &noStoreInPlace);
            if (QFile store(m_file); !e && restoredDate.isValid() && store.open(QIODevice::ReadWrite))
                store.setFileTime(restoredDate, QFileDevice::FileModificationTime);
#else
            struct stat restored {};
            const bool dated = ::stat(QFile::encodeName(restoredFile).constData(), &restored) == 0;
            bool noStoreInPlace = false;
            DbError e = copyInto(restoredFile, &noStoreInPlace);
            if (!e && dated) {
                const struct timespec times[2] = {{0, UTIME_OMIT}, restored.st_mtim};
                ::utimensat(AT_FDCWD, QFile::encodeName(m_file).constData(), times, 0);
            }
#endif
            if (!noStoreInPlace)
                return e;
        }
        return renameOver(restoredFile);
    }

private:
    // A program that is not ours may have the store open without holding any lock yet (a shell
    // that has not read): the file cannot be replaced under it. The restored pages are copied
    // into the store in place instead, in one write transaction under the store's own locks, so
    // that every connection sees the restored tables at its next read, and the old pages stay
    // until that transaction commits: no moment without a whole store, whenever the copy stops.
    DbError copyInto(const QString& restoredFile, bool* noStoreInPlace) {
        const auto failed = [&](sqlite3* db, int rc) {
            return DbError{DbError::Code::StoreFailure,
                           messages::cannotCopyIntoStore(
                               m_file, messages::storeReason(rc, QString::fromUtf8(sqlite3_errmsg(db))))};
        };
        Probe live;
        Probe source;
        if (int rc = sqlite3_open_v2(m_file.toUtf8().constData(), &live.db, SQLITE_OPEN_READWRITE, nullptr);
            rc != SQLITE_OK)
            return failed(live.db, rc);
        sqlite3_busy_timeout(live.db, kBusyTimeoutMs);
        sqlite3_extended_result_codes(live.db, 1);
        if (int rc = sqlite3_exec(live.db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
            rc != SQLITE_OK) {
            // The file in place is no store at all (a damaged one being restored over): nobody can
            // read from it, and it is replaced as a file.
            *noStoreInPlace = notADatabase(rc);
            return failed(live.db, rc);
        }
        if (int rc = sqlite3_open_v2(restoredFile.toUtf8().constData(), &source.db, SQLITE_OPEN_READWRITE,
                                     nullptr);
            rc != SQLITE_OK)
            return failed(source.db, rc);
        // A store in WAL mode takes pages of its own size only.
        const int pageSize = pragmaValue(live.db, "PRAGMA page_size");
        if (pageSize > 0 && pragmaValue(source.db, "PRAGMA page_size") != pageSize) {
            const QByteArray sql =
                "PRAGMA journal_mode=OFF; PRAGMA page_size=" + QByteArray::number(pageSize) + "; VACUUM;";
            if (int rc = sqlite3_exec(source.db, sql.constData(), nullptr, nullptr, nullptr); rc != SQLITE_OK)
                return failed(source.db, rc);
        }
        sqlite3_backup* backup = sqlite3_backup_init(live.db, "main", source.db, "main");
        if (!backup)
            return failed(live.db, sqlite3_errcode(live.db));
        QElapsedTimer waited;
        waited.start();
        int rc = SQLITE_OK;
        while (((rc = sqlite3_backup_step(backup, -1)) & 0xff) == SQLITE_BUSY ||
               (rc & 0xff) == SQLITE_LOCKED) {
            if (waited.hasExpired(kBusyTimeoutMs))
                break;
            sqlite3_sleep(50);
        }
        sqlite3_backup_finish(backup);
        if (rc != SQLITE_DONE)
            return failed(live.db, rc);
        sqlite3_close_v2(source.db);
        source.db = nullptr;
        QFile::remove(restoredFile);
        return {};
    }

    DbError renameOver(const QString& restoredFile) {
        // The old store's companion files go first, so that nothing of the old state is replayed
        // onto the restored one.
        for (const QString& suffix : kCompanionSuffixes) {
            const QString companion = m_file + suffix;
            if (QFileInfo::exists(companion) && !QFile::remove(companion))
                return {DbError::Code::StoreFailure, messages::cannotRemoveFile(companion)};
        }
        // One rename replaces the old file at once: no moment without a store.
        if (int error = 0; !fileio::replaceFile(restoredFile, m_file, &error))
            return {DbError::Code::StoreFailure,
                    messages::cannotReplaceStore(m_file, restoredFile,
                                                 QString::fromLocal8Bit(std::strerror(error)))};
        return {};
    }

    QString m_file;
    StoreLock m_lock;
};

// The types whose columns createTable declares INTEGER. The list must match the types that
// bindStored binds with bind_int64 and readStored reads as integers.
bool isIntegerStored(FieldType t) {
    return t == FieldType::Long || t == FieldType::Short || t == FieldType::Date || t == FieldType::Logical;
}

using sqltext::orderList;
using sqltext::Param;
using sqltext::placeholders;
using sqltext::quoted;
using sqltext::rowValue;

// Binds one value in its stored form; parameters count from 1. The field's type decides the form,
// not the value's, and a blank gets the empty text or the reserved number of that type.
void bindStored(sqlite3_stmt* s, int index, FieldType type, const Value& v) {
    switch (type) {
        case FieldType::Alpha: {
            // Most text fields are blank: a static empty text spares the store a copy.
            const QString* held = v.text();
            // A value that holds no text gives null here and is stored like an empty text, so the
            // two cannot be told apart when read back.
            if (!held) {
                sqlite3_bind_text(s, index, "", 0, SQLITE_STATIC);
                return;
            }
            const QString& text = *held;
            if (text.isEmpty()) {
                sqlite3_bind_text(s, index, "", 0, SQLITE_STATIC);
                return;
            }
            // One ASCII character (a record kind, a mark, a rounding letter) is bound from a
            // constant table, which the store need not copy.
            if (text.size() == 1 && text.front().unicode() < 0x80) {
                // Each character stands at its own code, so 'A' is found at index 65. The table
                // has static lifetime, which SQLITE_STATIC demands, and the length of 1 passed
                // below makes an ending zero unnecessary.
                static constexpr auto kAscii = [] {
                    std::array<char, 128> chars{};
                    for (int c = 0; c < 128; ++c)
                        chars[c] = char(c);
                    return chars;
                }();
                sqlite3_bind_text(s, index, &kAscii[text.front().unicode()], 1, SQLITE_STATIC);
                return;
            }
            // Field texts are short and nearly always ASCII, whose UTF-8 is one byte a character:
            // written on the stack, they cost no allocation (the store copies them anyway).
            constexpr qsizetype kShort = 256;
            if (text.size() <= kShort) {
                char ascii[kShort];
                const QChar* c = text.constData();
                const qsizetype n = text.size();
                qsizetype i = 0;
                // Stops at the first character that is not ASCII. "Abc" ends with i == n == 3 and
                // is bound from the stack; "Café" stops at i == 3 and goes on to the full UTF-8
                // conversion.
                for (; i < n && c[i].unicode() < 0x80; ++i)
                    ascii[i] = char(c[i].unicode());
                if (i == n) {
                    // The buffer is gone once this function returns, and the statement runs later,
                    // so SQLite must take its own copy.
                    sqlite3_bind_text(s, index, ascii, int(n), SQLITE_TRANSIENT);
                    return;
                }
            }
            const QByteArray utf8 = text.toUtf8();
            sqlite3_bind_text(s, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
            return;
        }
        case FieldType::Number:
        case FieldType::Time:
            sqlite3_bind_double(s, index, v.isBlank() ? kBlankReal : v.toDouble());
            return;
        case FieldType::Date:
            // Dates are stored as day numbers, so the order of the integers is the order of the
            // dates: 1 January 2000 is 2451545 and the next day 2451546.
            sqlite3_bind_int64(s, index, v.isBlank() ? kBlankInteger : v.toDate().toJulianDay());
            return;
        case FieldType::Logical:
            // A logical field has three stored states: 1, 0 and the blank value, which is why it
            // is not simply a 0 or 1 column.
            sqlite3_bind_int64(s, index, v.isBlank() ? kBlankInteger : (v.toBool() ? 1 : 0));
            return;
        case FieldType::Long:
        case FieldType::Short:
            sqlite3_bind_int64(s, index, v.isBlank() ? kBlankInteger : v.toInt());
            return;
    }
}

// A record's values bound to the first parameters; fields beyond the values are blank.
void bindRecord(sqlite3_stmt* s, const TableDef& t, const QList<Value>& values) {
    const Value* v = values.constData();
    const qsizetype given = values.size();
    const Value blank;
    // Field i goes to parameter i + 1. With five fields and three values, parameters 4 and 5 are
    // bound blank. Every parameter is set each time, because the statement is reused and would
    // otherwise keep the previous record's values.
    for (qsizetype i = 0; i < t.fields.size(); ++i)
        bindStored(s, int(i) + 1, t.fields[i].type, i < given ? v[i] : blank);
}

// The texts of the rows that one statement reads: a column that repeats its text from row to row
// (a record kind, a model code, a rounding letter) shares the previous row's string instead of
// making one a row.
class TextReuse {
public:
    Value text(int column, const char* bytes, int n) {
        // The list grows on demand, one remembered text for each result column, so the same object
        // must not be shared between statements with different columns.
        if (column >= m_last.size())
            m_last.resize(column + 1);
        QString& last = m_last[column];
        // The left side counts UTF-16 units and the right side bytes. They agree for an ASCII
        // text; one with other letters has more bytes than units, so it is never found equal to
        // itself and is simply decoded again.
        if (last.size() == n) {
            const QChar* c = last.constData();
            int i = 0;
            // The test for ASCII is needed although the lengths agree: the two bytes of "é" have
            // the same length as a remembered "ab". The first byte is above 0x7f, so the loop ends
            // and the text is decoded.
            while (i < n && uchar(bytes[i]) < 0x80 && c[i].unicode() == uchar(bytes[i]))
                ++i;
            if (i == n)
                return Value(last);
        }
        // The new text becomes the one that the next row of this column is compared with.
        last = QString::fromUtf8(bytes, n);
        return Value(last);
    }

private:
    QList<QString> m_last;
};

// The reverse of bindStored: the reserved values come back as blank values. The column index
// counts the row id as column 0, so fields start at 1 in the callers.
Value readStored(sqlite3_stmt* s, int column, FieldType type, TextReuse* reuse = nullptr) {
    switch (type) {
        case FieldType::Alpha: {
            const int n = sqlite3_column_bytes(s, column);
            if (n == 0)
                return {};
            const char* bytes = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
            return reuse ? reuse->text(column, bytes, n) : Value(QString::fromUtf8(bytes, n));
        }
        case FieldType::Number:
        case FieldType::Time: {
            const double d = sqlite3_column_double(s, column);
            // An exact comparison of doubles works here because the blank is the same constant
            // that was bound, not the result of a calculation.
            return d == kBlankReal ? Value() : Value(d);
        }
        default:
            break;
    }
    const std::int64_t i = sqlite3_column_int64(s, column);
    // The blank is tested before the type, since the reserved number must not reach the date or
    // the logical conversion, where it would pass for a real value.
    if (i == kBlankInteger)
        return {};
    if (type == FieldType::Date)
        return Value(QDate::fromJulianDay(i));
    if (type == FieldType::Logical)
        return Value(i != 0);
    return Value(i);
}

// Expects the row id in the first column and then all fields in table order, as
// sqltext::columnList lists them.
Row readRow(sqlite3_stmt* s, const TableDef& t, TextReuse* reuse = nullptr) {
    Row row;
    row.rid = sqlite3_column_int64(s, 0);
    row.values.reserve(t.fields.size());
    for (int i = 0; i < t.fields.size(); ++i)
        row.values.append(readStored(s, i + 1, t.fields[i].type, reuse));
    return row;
}

// A row of a read limited to some fields: `fields` are the fields of the columns after the row
// id, in column order; the other fields stay blank.
Row readPartialRow(sqlite3_stmt* s, const TableDef& t, const QList<int>& fields, TextReuse* reuse = nullptr) {
    Row row;
    row.rid = sqlite3_column_int64(s, 0);
    // insert() and update() refuse a row with this mark: the fields that were not read are blank
    // here, and saving them would erase what is stored.
    row.partial = true;
    row.values.resize(t.fields.size());
    Value* values = row.values.data();
    // Column c + 1 belongs to field fields[c]. With fields {1, 4}, column 1 fills value 1 and
    // column 2 fills value 4.
    for (int c = 0; c < fields.size(); ++c)
        values[fields[c]] = readStored(s, c + 1, t.fields[fields[c]].type, reuse);
    return row;
}

// The fields a selection reads, in field order: those it asks for and its order fields (the
// anchor of a move); empty when that is every field.
QList<int> readFields(const Selection& sel) {
    if (sel.fields.isEmpty())
        return {};
    QList<bool> wanted(sel.table->fields.size(), false);
    for (int f : sel.fields)
        wanted[f] = true;
    for (int f : sel.walkOrder())
        wanted[f] = true;
    QList<int> out;
    for (int f = 0; f < wanted.size(); ++f)
        if (wanted[f])
            out.append(f);
    return out.size() == wanted.size() ? QList<int>() : out;
}

// The row id comes first and the fields follow in the order of the list, which is what
// readPartialRow relies on. An empty list means all fields.
QByteArray columnList(const TableDef& t, const QList<int>& fields) {
    if (fields.isEmpty())
        return sqltext::columnList(t);
    QByteArray out = "\"_rid\"";
    for (int f : fields)
        out += ", " + quoted(t.fields[f].name);
    return out;
}

// Texts compared without regard to case: Qt's case folding, which also knows accented letters
// (SQLite's own NOCASE folds only A to Z).
constexpr const char* kFoldCollation = "chronodex_fold";

// The lengths are in bytes and the texts need not end with a zero, so both lengths are passed on.
// Two texts that differ only in case give 0 and count as equal.
int compareFolded(void*, int lengthA, const void* a, int lengthB, const void* b) {
    const QString left = QString::fromUtf8(static_cast<const char*>(a), lengthA);
    const QString right = QString::fromUtf8(static_cast<const char*>(b), lengthB);
    return left.compare(right, Qt::CaseInsensitive);
}

// The collation is known only to a connection on which open() has registered it; a statement that
// names it fails to prepare elsewhere.
QByteArray foldedColumn(const QByteArray& column) {
    return column + " COLLATE " + kFoldCollation;
}

// The plain parameter is enough, because the COLLATE on the column's side governs the whole
// comparison.
QByteArray foldedValue() {
    return "?";
}

// Text compared without regard to case goes through the store's folding collation.
const sqltext::ConditionDialect kDialect{"1", foldedColumn, foldedValue};

// createTable passes true, so running it again leaves an existing index alone. The upgrade passes
// false, because it has just dropped the index. The columns follow the index's order list, which
// the upgrade later compares.
QByteArray createIndexSql(const TableDef& t, const StoredIndex& ix, bool ifNotExists) {
    return QByteArray(ix.def->unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ") +
           (ifNotExists ? "IF NOT EXISTS " : "") + quoted(QString::fromUtf8(ix.name)) + " ON " +
           quoted(t.sqlName) + ' ' + rowValue(t, ix.def->order, false);
}

class SqlitePlan : public CursorPlan {
public:
    SqlitePlan(SqliteBackend& store, const Selection& sel, QByteArray where, QList<Param> params)
        : m_store(store),
          m_table(*sel.table),
          m_order(sel.walkOrder()),
          m_params(std::move(params)),
          m_fields(readFields(sel)) {
        // Moves walk the cursor's own index: left to choose, the planner may take the filter's
        // index and sort every match again for each move, which makes a walk quadratic.
        const QByteArray walked =
            quoted(m_table.sqlName) +
            (sel.index ? " INDEXED BY " + quoted(QString::fromUtf8(storedIndexName(m_table, *sel.index)))
                       : QByteArray(" NOT INDEXED"));
        const QByteArray base =
            "SELECT " + columnList(m_table, m_fields) + " FROM " + walked + " WHERE (" + where + ")";
        const QByteArray freeBase = "SELECT " + columnList(m_table, m_fields) + " FROM " +
                                    quoted(m_table.sqlName) + " WHERE (" + where + ")";
        const QByteArray asc = " ORDER BY " + orderList(m_table, m_order, "ASC");
        const QByteArray desc = " ORDER BY " + orderList(m_table, m_order, "DESC");
        const QByteArray anchor = rowValue(m_table, m_order, true);
        const QByteArray marks = placeholders(int(m_order.size()) + 1);
        m_first.sql = base + asc + " LIMIT 1";
        m_last.sql = base + desc + " LIMIT 1";
        m_after.sql = base + " AND " + anchor + " > " + marks + asc + " LIMIT 1";
        m_before.sql = base + " AND " + anchor + " < " + marks + desc + " LIMIT 1";
        m_all.sql = freeBase + asc;
        m_range.sql = base + asc + " LIMIT ? OFFSET ?";
        m_rangeFromEnd.sql = base + desc + " LIMIT ? OFFSET ?";
        m_following.sql = base + " AND " + anchor + " > " + marks + asc + " LIMIT ?";
        m_preceding.sql = base + " AND " + anchor + " < " + marks + desc + " LIMIT ?";
        const QByteArray countBase =
            "SELECT COUNT(*) FROM " + quoted(m_table.sqlName) + " WHERE (" + where + ")";
        // Without a condition the store counts from its own tree, without reading the rows.
        m_count.sql = where == "1" ? "SELECT COUNT(*) FROM " + quoted(m_table.sqlName) : countBase;
        m_countBefore.sql =
            "SELECT COUNT(*) FROM " + walked + " WHERE (" + where + ") AND " + anchor + " < " + marks;
        for (int n = 1; n <= m_order.size() && n < kMaxKeyFields; ++n) {
            m_find[n].sql = base;
            for (int i = 0; i < n; ++i)
                m_find[n].sql += " AND " + quoted(m_table.fields[m_order[i]].name) + " = ?";
            m_find[n].sql += asc + " LIMIT 1";
        }
    }

    // Finding no row is not an error: the result is success with *out empty, as at either end of
    // the walk.
    DbError fetch(Seek seek, const Row* anchor, std::optional<Row>* out) override {
        Query* query = nullptr;
        switch (seek) {
            case Seek::First:
                query = &m_first;
                break;
            case Seek::Last:
                query = &m_last;
                break;
            case Seek::After:
                query = &m_after;
                break;
            case Seek::Before:
                query = &m_before;
                break;
        }
        DbError error;
        sqlite3_stmt* s = prepare(*query, &error);
        if (!s)
            return error;
        // After and Before have parameters for the anchor and need one to be given; First and Last
        // have none, so an anchor passed with them is ignored.
        if (anchor && (seek == Seek::After || seek == Seek::Before))
            bindAnchor(s, *anchor);
        return stepOne(s, out);
    }

    DbError find(const QList<Value>& key, std::optional<Row>* out) override {
        const int n = int(key.size());
        // Checked before m_find is indexed: a key may have one to seven fields and no more than
        // the order has.
        if (n < 1 || n > m_order.size() || n >= kMaxKeyFields)
            return {DbError::Code::UnknownIndex, messages::noIndexForKey(m_table.fileName)};
        DbError error;
        sqlite3_stmt* s = prepare(m_find[n], &error);
        if (!s)
            return error;
        // The condition's parameters come first. With two of them, the key starts at parameter 3.
        int index = int(m_params.size()) + 1;
        for (int i = 0; i < n; ++i)
            bindStored(s, index++, m_table.fields[m_order[i]].type, key[i]);
        return stepOne(s, out);
    }

    DbError count(std::int64_t* out) override { return runCount(m_count, nullptr, out); }
    DbError countBefore(const Row& anchor, std::int64_t* out) override {
        return runCount(m_countBefore, &anchor, out);
    }

    // With fromEnd the offset counts back from the last row. Of 100 rows, offset 10 and limit 5
    // give rows 90, 89, 88, 87 and 86, in that order.
    DbError fetchRange(std::int64_t offset, int limit, bool fromEnd, QList<Row>* out) override {
        DbError error;
        sqlite3_stmt* s = prepare(fromEnd ? m_rangeFromEnd : m_range, &error);
        if (!s)
            return error;
        const int index = int(m_params.size()) + 1;
        sqlite3_bind_int64(s, index, limit);
        sqlite3_bind_int64(s, index + 1, offset);
        return stepAll(s, out);
    }

    // The anchor row itself is not among the results, since the comparison is strict. Any
    // direction other than Before reads forward.
    DbError fetchNear(Seek seek, const Row& anchor, int limit, QList<Row>* out) override {
        DbError error;
        sqlite3_stmt* s = prepare(seek == Seek::Before ? m_preceding : m_following, &error);
        if (!s)
            return error;
        bindAnchor(s, anchor);
        // The 2 covers the row id of the anchor and the step to the next parameter. With two
        // condition parameters and three order fields, the anchor takes 3 to 6 and the limit is
        // number 7.
        sqlite3_bind_int64(s, int(m_params.size() + m_order.size()) + 2, limit);
        return stepAll(s, out);
    }

    DbError fetchAll(QList<Row>* out) override {
        DbError error;
        sqlite3_stmt* s = prepare(m_all, &error);
        if (!s)
            return error;
        return stepAll(s, out);
    }

private:
    // Replaces what the list held. After an error the list may contain the rows read up to then,
    // so the caller must look at the result first.
    DbError stepAll(sqlite3_stmt* s, QList<Row>* out) {
        out->clear();
        TextReuse reuse;
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW)
            out->append(read(s, &reuse));
        // A statement that is not reset keeps its read open even after the snapshot is ended. The
        // reset leaves the step's error on the connection, so failure() can still report it.
        sqlite3_reset(s);
        if (rc != SQLITE_DONE)
            return m_store.failure(messages::reading(m_table.fileName));
        return {};
    }

    Row read(sqlite3_stmt* s, TextReuse* reuse) {
        return m_fields.isEmpty() ? readRow(s, m_table, reuse) : readPartialRow(s, m_table, m_fields, reuse);
    }

    // The size of m_find, whose entry 0 is unused; the longest key is therefore one less.
    static constexpr int kMaxKeyFields = 8;

    // A statement text and, once used, its prepared statement (kept by the backend).
    struct Query {
        QByteArray sql;
        // Borrowed: the backend's statement cache owns it, so the plan must not finalize it.
        sqlite3_stmt* stmt = nullptr;
    };

    DbError stepOne(sqlite3_stmt* s, std::optional<Row>* out) {
        const int rc = sqlite3_step(s);
        if (rc == SQLITE_ROW)
            *out = read(s, nullptr);
        else
            out->reset();
        sqlite3_reset(s);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            return m_store.failure(messages::reading(m_table.fileName));
        return {};
    }

    // The snapshot is begun before the statement runs, so that reads close together see the same
    // state. Returns the statement with the condition's parameters bound, or null with *error set.
    sqlite3_stmt* prepare(Query& query, DbError* error) {
        m_store.beginRead();
        if (!query.stmt)
            query.stmt = m_store.statement(query.sql, error);
        sqlite3_stmt* s = query.stmt;
        if (!s)
            return nullptr;
        // Bound again on every use: two plans with the same SQL text share one cached statement,
        // and the other plan may have left its own values in it.
        for (int i = 0; i < m_params.size(); ++i)
            bindStored(s, i + 1, m_params[i].type, m_params[i].value);
        return s;
    }

    // The order must match the row comparison in the SQL: the order fields first, then the row id.
    // A value missing from the anchor is bound as blank.
    void bindAnchor(sqlite3_stmt* s, const Row& anchor) {
        int index = int(m_params.size()) + 1;
        for (int f : m_order)
            bindStored(s, index++, m_table.fields[f].type, anchor.values.value(f));
        sqlite3_bind_int64(s, index, anchor.rid);
    }

    DbError runCount(Query& query, const Row* anchor, std::int64_t* out) {
        DbError error;
        sqlite3_stmt* s = prepare(query, &error);
        if (!s)
            return error;
        if (anchor)
            bindAnchor(s, *anchor);
        // A count gives one row even when nothing matches, so anything but SQLITE_ROW is a failure
        // here, SQLITE_DONE included.
        const int rc = sqlite3_step(s);
        *out = rc == SQLITE_ROW ? sqlite3_column_int64(s, 0) : 0;
        sqlite3_reset(s);
        if (rc != SQLITE_ROW)
            return m_store.failure(messages::counting(m_table.fileName));
        return {};
    }

    SqliteBackend& m_store;
    const TableDef& m_table;
    QList<int> m_order;
    QList<Param> m_params;
    QList<int> m_fields;  // the fields read, when not all of them
    Query m_first, m_last, m_after, m_before, m_all, m_count, m_countBefore;
    Query m_range, m_rangeFromEnd, m_following, m_preceding;
    Query m_find[kMaxKeyFields];
};

}  // namespace

// The one place that makes index names, because the INDEXED BY of a plan must repeat exactly what
// CREATE INDEX used. An unnamed index of a table "stock" is called "stock$primary".
QByteArray storedIndexName(const TableDef& t, const IndexDef& ix) {
    return (t.sqlName + '$' + (ix.name.isEmpty() ? QStringLiteral("primary") : ix.name)).toUtf8();
}

// The entries point into the table definition and are valid only as long as it is. An index marked
// keptByPrimary gets no index of its own in the store.
QList<StoredIndex> storedIndexes(const TableDef& t) {
    QList<StoredIndex> out;
    if (t.hasKey())
        out.append({storedIndexName(t, t.primary), &t.primary});
    for (const IndexDef& ix : t.indexes)
        if (!ix.keptByPrimary)
            out.append({storedIndexName(t, ix), &ix});
    return out;
}

SqliteBackend::~SqliteBackend() {
    close();
}

DbError SqliteBackend::open(const QString& file, bool create, Sharing sharing) {
    // The store's own memory statistics take a lock on every allocation and nothing reads them.
    // This must come before the library's first use, so it only works the first time.
    static const int noMemoryStatistics = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    Q_UNUSED(noMemoryStatistics);
    close();
    m_file = file;
    // The lock comes first: a restore that holds it is replacing the file about to be opened.
    if (sharing == Sharing::Shared)
        if (DbError e = m_lock.acquire(file, StoreLock::Mode::Shared, kBusyTimeoutMs))
            return e;
    m_readOnly =
        !create && QFileInfo::exists(file) && (!writable(QFileInfo(file).absolutePath()) || !writable(file));
    int flags = SQLITE_OPEN_NOMUTEX;
    QByteArray name = file.toUtf8();
    if (m_readOnly) {
        flags |= SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
        name = readOnlyUri(file);
    } else {
        flags |= SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    }
    if (sqlite3_open_v2(name.constData(), &m_db, flags, nullptr) != SQLITE_OK) {
        DbError e{
            DbError::Code::StoreFailure,
            messages::cannotOpenStore(
                file, messages::storeReason(sqlite3_errcode(m_db), QString::fromUtf8(sqlite3_errmsg(m_db))))};
        close();
        return e;
    }
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
    sqlite3_create_collation_v2(m_db, kFoldCollation, SQLITE_UTF8, nullptr, compareFolded, nullptr);
    sqlite3_extended_result_codes(m_db, 1);
    // Before the switch to WAL, which writes the file's header: a newer store is left untouched.
    if (DbError e = refuseNewerSchema()) {
        close();
        return e;
    }
    if (!m_readOnly && sharing == Sharing::Shared)
        if (DbError e = exec("PRAGMA journal_mode=WAL")) {
            close();
            return e;
        }
    for (const char* pragma :
         {"PRAGMA synchronous=NORMAL", "PRAGMA foreign_keys=OFF", "PRAGMA mmap_size=1073741824",
          "PRAGMA cache_size=-262144", "PRAGMA wal_autocheckpoint=16384"}) {
        if (DbError e = exec(pragma)) {
            close();
            return e;
        }
    }
    return {};
}

void SqliteBackend::beginRead() {
    if (m_writeTransaction || m_readScopes == 0 || m_readSnapshot)
        return;
    // A deferred transaction takes its snapshot at its first read.
    if (sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
        return;  // each statement then reads on its own
    m_readSnapshot = true;
}

void SqliteBackend::endReadSnapshot() {
    if (!m_readSnapshot)
        return;
    m_readSnapshot = false;
    sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
}

void SqliteBackend::beginReadScope() {
    ++m_readScopes;
}

void SqliteBackend::endReadScope() {
    if (m_readScopes == 0)
        return;
    if (--m_readScopes == 0)
        endReadSnapshot();
}

void SqliteBackend::beforeWrite() {
    if (!m_writeTransaction)
        endReadSnapshot();
}

void SqliteBackend::close() {
    if (m_db)
        endReadSnapshot();
    m_readScopes = 0;
    for (sqlite3_stmt* s : std::as_const(m_statements))
        sqlite3_finalize(s);
    m_statements.clear();
    m_recordStatements.clear();
    if (m_db)
        sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_lock.release();
    m_readOnly = false;
}

DbError SqliteBackend::readOnlyFailure(const QString& what) const {
    return {DbError::Code::ReadOnly, messages::storeReadOnly(m_file, what)};
}

// Reads the connection's last error, so it must be called before any further use of the connection
// can replace that error.
DbError SqliteBackend::failure(const QString& what) const {
    if ((sqlite3_errcode(m_db) & 0xff) == SQLITE_READONLY)
        return readOnlyFailure(what);
    return {DbError::Code::StoreFailure,
            messages::storeFailure(what, messages::storeReason(sqlite3_extended_errcode(m_db),
                                                               QString::fromUtf8(sqlite3_errmsg(m_db))))};
}

DbError SqliteBackend::exec(const char* sql) {
    // What the statement was doing, for its error: a disk that fills at COMMIT is no opening.
    const QByteArray statement(sql);
    const QString doing = statement.startsWith("COMMIT")   ? messages::savingChanges()
                          : statement.startsWith("BEGIN")  ? messages::startingTransaction()
                          : statement.startsWith("PRAGMA") ? messages::settingUpStore(m_file)
                                                           : messages::writing(m_file);
    char* message = nullptr;
    if (const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &message); rc != SQLITE_OK) {
        if ((rc & 0xff) == SQLITE_READONLY) {
            sqlite3_free(message);
            return readOnlyFailure(doing);
        }
        DbError e{DbError::Code::StoreFailure,
                  messages::storeFailure(doing, messages::storeReason(rc, QString::fromUtf8(message)))};
        sqlite3_free(message);
        return e;
    }
    return {};
}

// Statements are cached by their exact text and belong to this cache until close(). One taken from
// it still has the values of its last use, so the caller binds every parameter again. *error is
// set only when null is returned.
sqlite3_stmt* SqliteBackend::statement(const QByteArray& sql, DbError* error) {
    if (sqlite3_stmt* s = m_statements.value(sql))
        return s;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v3(m_db, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &s, nullptr) !=
        SQLITE_OK) {
        *error = failure(messages::preparingStatement());
        return nullptr;
    }
    m_statements.insert(sql, s);
    return s;
}

// A second cache in front of statement(), which saves building the SQL text for each record. The
// key is the address of the table definition, so definitions must stay where they are while the
// store is open.
sqlite3_stmt* SqliteBackend::recordStatement(const TableDef& t, RecordStatement kind, DbError* error) {
    const QPair<const TableDef*, int> key(&t, int(kind));
    if (sqlite3_stmt* s = m_recordStatements.value(key))
        return s;
    QByteArray sql;
    switch (kind) {
        case RecordStatement::Insert: {
            // The row id is left out, so SQLite assigns it and insert() reads it back.
            QList<int> all;
            for (int i = 0; i < t.fields.size(); ++i)
                all.append(i);
            sql = "INSERT INTO " + quoted(t.sqlName) + ' ' + rowValue(t, all, false) + " VALUES " +
                  placeholders(int(t.fields.size()));
            break;
        }
        case RecordStatement::Update:
            // The row id follows the fields as the last parameter: in a table of five fields it is
            // number 6, which is where update() binds it.
            sql = "UPDATE " + quoted(t.sqlName) + " SET ";
            for (int i = 0; i < t.fields.size(); ++i)
                sql += (i ? ", " : "") + quoted(t.fields[i].name) + " = ?";
            sql += " WHERE \"_rid\" = ?";
            break;
        case RecordStatement::Remove:
            sql = "DELETE FROM " + quoted(t.sqlName) + " WHERE \"_rid\" = ?";
            break;
        case RecordStatement::ByRid:
            sql = "SELECT " + sqltext::columnList(t) + " FROM " + quoted(t.sqlName) + " WHERE \"_rid\" = ?";
            break;
    }
    sqlite3_stmt* s = statement(sql, error);
    if (s)
        m_recordStatements.insert(key, s);
    return s;
}

DbError SqliteBackend::createTable(const TableDef& t) {
    beforeWrite();
    // An INTEGER PRIMARY KEY is SQLite's own row id under a name, so finding a record by it needs
    // no further index. An existing table is left as it is, even if its fields differ;
    // checkFields() is there to find that.
    QByteArray sql = "CREATE TABLE IF NOT EXISTS " + quoted(t.sqlName) + " (\"_rid\" INTEGER PRIMARY KEY";
    for (const FieldDef& f : t.fields) {
        sql += ", " + quoted(f.name);
        // All fields are NOT NULL because blanks have stored values of their own. The column types
        // follow what bindStored binds.
        if (f.type == FieldType::Alpha)
            sql += " TEXT NOT NULL DEFAULT ''";
        else if (isIntegerStored(f.type))
            sql += " INTEGER NOT NULL";
        else
            sql += " REAL NOT NULL";
    }
    sql += ')';
    if (DbError e = exec(sql.constData()))
        return e;
    for (const StoredIndex& ix : storedIndexes(t))
        if (DbError e = exec(createIndexSql(t, ix, true).constData()))
            return e;
    return {};
}

// An index that does not exist gives an empty list and no error; the callers tell the two cases
// apart by that.
DbError SqliteBackend::indexColumns(const QByteArray& name, QStringList* columns) {
    columns->clear();
    DbError error;
    sqlite3_stmt* s = statement("SELECT name FROM pragma_index_info(?) ORDER BY seqno", &error);
    if (!s)
        return error;
    sqlite3_bind_text(s, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW)
        columns->append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))));
    sqlite3_reset(s);
    return rc == SQLITE_DONE ? DbError() : failure(messages::readingIndex(QString::fromUtf8(name)));
}

// The indexes of the stored tables that lack a field of their order: made by an older version,
// whose secondary indexes ordered equal values as stored. A missing index is damage, not an older
// layout: it is left for the table verification to report and rebuild.
DbError SqliteBackend::outdatedIndexes(QList<QPair<const TableDef*, StoredIndex>>* out) {
    out->clear();
    for (const TableDef& t : Catalogue::tables()) {
        // Tables marked dbase and tables not yet created in this file are passed over.
        if (t.dbase || !hasTable(t))
            continue;
        for (const StoredIndex& ix : storedIndexes(t)) {
            QStringList columns;
            if (DbError e = indexColumns(ix.name, &columns))
                return e;
            if (columns.isEmpty())
                continue;
            QStringList wanted;
            for (int f : ix.def->order)
                wanted.append(t.fields[f].name);
            // Both the names and their order must agree: an index on (date) where (date, number)
            // is wanted is outdated, and so is one on (number, date).
            if (columns != wanted)
                out->append({&t, ix});
        }
    }
    return {};
}

// Step 1: the indexes that an older version made without the rest of their order.
DbError SqliteBackend::remakeOutdatedIndexes() {
    QList<QPair<const TableDef*, StoredIndex>> outdated;
    if (DbError e = outdatedIndexes(&outdated))
        return e;
    for (const auto& [table, ix] : std::as_const(outdated)) {
        if (DbError e = exec(("DROP INDEX IF EXISTS " + quoted(QString::fromUtf8(ix.name))).constData()))
            return e;
        if (DbError e = exec(createIndexSql(*table, ix, false).constData()))
            return e;
    }
    return {};
}

// Step 2: the system record's Hrs_max. SQLite adds a column only with a default, which a table
// made from the catalogue has not (the verification would call it a different layout): the
// table is made again from the catalogue and its rows copied, the new column blank.
DbError SqliteBackend::addSystemLongestDay() {
    const TableDef* t = Catalogue::find(u"System.db");
    if (!t || !hasTable(*t))
        return {};
    QSet<QString> columns;
    {
        DbError error;
        sqlite3_stmt* s = statement("SELECT name FROM pragma_table_info(?)", &error);
        if (!s)
            return error;
        const QByteArray name = t->sqlName.toUtf8();
        sqlite3_bind_text(s, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(s) == SQLITE_ROW)
            columns.insert(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))));
        sqlite3_reset(s);
    }
    if (columns.contains(QStringLiteral("Hrs_max")))
        return {};
    TableDef fresh = *t;
    fresh.sqlName = t->sqlName + QStringLiteral("$upgrade");
    fresh.primary = {};
    fresh.indexes.clear();
    if (DbError e = exec(("DROP TABLE IF EXISTS " + quoted(fresh.sqlName)).constData()))
        return e;
    if (DbError e = createTable(fresh))
        return e;
    QByteArray names = "\"_rid\"";
    QByteArray values = "\"_rid\"";
    for (const FieldDef& f : t->fields) {
        names += ", " + quoted(f.name);
        values += ", " + (columns.contains(f.name)
                              ? quoted(f.name)
                              : (f.type == FieldType::Alpha ? QByteArray("''")
                                 : isIntegerStored(f.type)  ? QByteArray::number(kBlankInteger)
                                                            : QByteArray::number(kBlankReal, 'g', 17)));
    }
    if (DbError e = exec(("INSERT INTO " + quoted(fresh.sqlName) + " (" + names + ") SELECT " + values +
                          " FROM " + quoted(t->sqlName))
                             .constData()))
        return e;
    if (DbError e = exec(("DROP TABLE " + quoted(t->sqlName)).constData()))
        return e;
    if (DbError e =
            exec(("ALTER TABLE " + quoted(fresh.sqlName) + " RENAME TO " + quoted(t->sqlName)).constData()))
        return e;
    return createTable(*t);
}

// Step 3 and later: the tables that a version brought, made in the older store.
DbError SqliteBackend::createTablesSince(int version) {
    for (const TableDef* t : Catalogue::tablesSince(version))
        if (DbError e = createTable(*t))
            return e;
    return {};
}

SchemaSteps SqliteBackend::schemaSteps() {
    return {[this] { return remakeOutdatedIndexes(); },
            [this] { return addSystemLongestDay(); },
            [this] { return createTablesSince(3); }};
}

DbError SqliteBackend::schemaVersion(int* out) {
    DbError error;
    sqlite3_stmt* s = statement("PRAGMA user_version", &error);
    if (!s)
        return error;
    const int rc = sqlite3_step(s);
    *out = rc == SQLITE_ROW ? sqlite3_column_int(s, 0) : 0;
    sqlite3_reset(s);
    return rc == SQLITE_ROW ? DbError() : failure(messages::settingUpStore(m_file));
}

DbError SqliteBackend::setSchemaVersion(int version) {
    // A pragma takes no bound value; the number is the program's own.
    return exec(("PRAGMA user_version = " + QByteArray::number(version)).constData());
}

DbError SqliteBackend::stampSchema() {
    return setSchemaVersion(kSchemaVersion);
}

DbError SqliteBackend::refuseNewerSchema() {
    int version = 0;
    if (DbError e = schemaVersion(&version))
        return e;
    if (version > kSchemaVersion)
        return {DbError::Code::StoreFailure, messages::storeTooNew(m_file, version, kSchemaVersion)};
    return {};
}

QString SqliteBackend::upgradeBackupFile(const QString& storeFile, int version) {
    return storeFile + QStringLiteral(".version-%1").arg(version);
}

// The copy is the store as of the write lock just taken: read through a second connection, which
// in WAL mode reads beside this one's write transaction and sees what it started from, the pages
// of the write-ahead log included (a copy of the file alone would miss them; SQLite copies
// nothing out of a connection that is writing). The pages go into the output's temporary file,
// page by page rather than the whole store in memory; the output then syncs the file and puts
// it in place, or leaves no file.
DbError SqliteBackend::backUpBeforeUpgrade(int version) {
    const QString target = upgradeBackupFile(m_file, version);
    const auto failed = [&](const QString& why) {
        return DbError{DbError::Code::StoreFailure,
                       messages::cannotBackUpBeforeUpgrade(m_file, messages::cannotCopyStore(target, why))};
    };
    fileio::OutputFile out(target);
    if (!out.open())
        return {DbError::Code::StoreFailure, messages::cannotBackUpBeforeUpgrade(m_file, out.errorString())};
    if (out.writesDirectly()) {
        out.discard();
        return failed(messages::notARegularFile());
    }
    Probe source;
    Probe copy;
    sqlite3* failing = nullptr;
    int rc = sqlite3_open_v2(m_file.toUtf8().constData(), &source.db, SQLITE_OPEN_READONLY, nullptr);
    if (rc != SQLITE_OK) {
        failing = source.db;
    } else {
        sqlite3_busy_timeout(source.db, kBusyTimeoutMs);
        rc = sqlite3_open_v2(out.temporaryPath().toUtf8().constData(), &copy.db, SQLITE_OPEN_READWRITE,
                             nullptr);
        failing = copy.db;
        // The copy is put in place whole or not at all: it needs no journal of its own.
        if (rc == SQLITE_OK)
            rc = sqlite3_exec(copy.db, "PRAGMA journal_mode=OFF", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_backup* backup = sqlite3_backup_init(copy.db, "main", source.db, "main");
            rc = backup ? sqlite3_backup_step(backup, -1) : sqlite3_errcode(copy.db);
            sqlite3_backup_finish(backup);
        }
    }
    const QString why = messages::storeReason(rc, QString::fromUtf8(sqlite3_errmsg(failing)));
    const bool closed = !copy.db || sqlite3_close(copy.db) == SQLITE_OK;
    copy.db = nullptr;
    if (rc != SQLITE_DONE || !closed) {
        out.discard();
        return failed(why);
    }
    if (!out.commit())
        return {DbError::Code::StoreFailure, messages::cannotBackUpBeforeUpgrade(m_file, out.errorString())};
    return {};
}

DbError SqliteBackend::upgradeSchema(const SchemaSteps& steps) {
    const int target = int(steps.size());
    int version = 0;
    if (DbError e = schemaVersion(&version))
        return e;
    if (version > target)
        return {DbError::Code::StoreFailure, messages::storeTooNew(m_file, version, target)};
    if (version == target || m_readOnly || sqlite3_db_readonly(m_db, "main") == 1)
        return {};
    // The write lock keeps a second program out of the upgrade: it waits here, then finds the
    // new version and does nothing.
    if (DbError e = begin())
        return e;
    const auto abandon = [this](DbError e) {
        // The upgrade's own error is the one to report; SQLite undoes an open transaction anyway.
        if (DbError r = rollback())
            qWarning("%s", qPrintable(r.message));
        return e;
    };
    if (DbError e = schemaVersion(&version))
        return abandon(e);
    if (version > target)
        return abandon({DbError::Code::StoreFailure, messages::storeTooNew(m_file, version, target)});
    if (version == target)
        return abandon({});
    if (DbError e = backUpBeforeUpgrade(version))
        return abandon(e);
    for (int step = version; step < target; ++step)
        if (DbError e = steps.at(step)())
            return abandon(
                {e.code, messages::storeFailure(messages::upgradingStore(m_file, version), e.message)});
    if (DbError e = setSchemaVersion(target))
        return abandon(e);
    if (DbError e = commit())
        return abandon(e);
    return {};
}

// A lookup that fails is answered like a missing table. The name is compared exactly, including
// its case.
bool SqliteBackend::hasTable(const TableDef& t) {
    DbError error;
    sqlite3_stmt* s = statement("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?", &error);
    if (!s)
        return false;
    const QByteArray name = t.sqlName.toUtf8();
    sqlite3_bind_text(s, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    const bool found = sqlite3_step(s) == SQLITE_ROW;
    sqlite3_reset(s);
    return found;
}

DbError SqliteBackend::checkFields(const TableDef& t) {
    beginRead();
    DbError error;
    sqlite3_stmt* s = statement("SELECT name FROM pragma_table_info(?)", &error);
    if (!s)
        return error;
    const QByteArray name = t.sqlName.toUtf8();
    sqlite3_bind_text(s, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    QSet<QString> stored;
    int rc;
    // The names are put in lower case because SQLite ignores case in column names. A table that
    // does not exist gives an empty set here, not an error.
    while ((rc = sqlite3_step(s)) == SQLITE_ROW)
        stored.insert(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))).toLower());
    sqlite3_reset(s);
    if (rc != SQLITE_DONE)
        return failure(messages::reading(t.fileName));
    return sqltext::checkStoredFields(t, stored);
}

DbError SqliteBackend::plan(const Selection& selection, std::unique_ptr<CursorPlan>* out) {
    QByteArray where;
    QList<Param> params;
    if (DbError e = sqltext::compileCondition(*selection.table, selection.where, kDialect, where, params))
        return e;
    // Must come before the plan is built, because its constructor uses these numbers as indexes.
    for (int f : selection.fields)
        if (f < 0 || f >= selection.table->fields.size())
            return {DbError::Code::UnknownField,
                    messages::unknownField(QString::number(f), selection.table->fileName)};
    *out = std::make_unique<SqlitePlan>(*this, selection, where, params);
    return {};
}

// A record that is not there gives success with *out empty; the row read is always complete and
// can be given to update().
DbError SqliteBackend::fetchByRid(const TableDef& t, std::int64_t rid, std::optional<Row>* out) {
    beginRead();
    DbError error;
    sqlite3_stmt* s = recordStatement(t, RecordStatement::ByRid, &error);
    if (!s)
        return error;
    sqlite3_bind_int64(s, 1, rid);
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW)
        *out = readRow(s, t);
    else
        out->reset();
    sqlite3_reset(s);
    return rc == SQLITE_ROW || rc == SQLITE_DONE ? DbError() : failure(messages::reading(t.fileName));
}

namespace {

// The fields that `c` fixes by equality in every row it passes: the comparisons for equality
// among the terms joined by "and" at its top.
void fixedFields(const TableDef& t, const Condition& c, QSet<int>* out) {
    if (c.kind() == Condition::Kind::And) {
        for (const Condition& child : c.children())
            fixedFields(t, child, out);
    } else if (c.kind() == Condition::Kind::Compare && c.op() == Condition::Op::Eq) {
        // A comparison without regard to case is made on a folded copy, which no index holds.
        const int f = t.fieldIndex(c.fieldName());
        if (f >= 0 && !(c.ignoresCase() && t.fields[f].type == FieldType::Alpha))
            out->insert(f);
    }
}

// " INDEXED BY <index>" for a removal whose condition fixes more leading fields of one index
// than of any other; empty otherwise. Without statistics SQLite's planner prefers one equality
// and a two-sided range to two equalities: a date's removal for a span of employees, fixed on
// branch and date, then walked every date of the branch's employees, a cost that grew with the
// store instead of with the date.
QByteArray removalIndex(const TableDef& t, const Condition& where) {
    QSet<int> fixed;
    fixedFields(t, where, &fixed);
    if (fixed.isEmpty())
        return {};
    QByteArray best;
    int bestCount = 0;
    bool tied = false;
    for (const StoredIndex& ix : storedIndexes(t)) {
        const QList<int>& order = ix.def->order.isEmpty() ? ix.def->fields : ix.def->order;
        int count = 0;
        while (count < order.size() && fixed.contains(order[count]))
            ++count;
        if (count > bestCount) {
            best = ix.name;
            bestCount = count;
            tied = false;
        } else if (count == bestCount) {
            tied = true;
        }
    }
    return bestCount > 0 && !tied ? " INDEXED BY " + quoted(QString::fromUtf8(best)) : QByteArray();
}

DbError writeFailure(SqliteBackend& store, int rc, const TableDef& t) {
    // rc must be the extended code of the step. Only duplicates in a unique index or the primary
    // key become a key violation; other constraints are reported as a general failure.
    if (rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY)
        return {DbError::Code::KeyViolation, messages::keyViolation(t.fileName)};
    return store.failure(messages::writing(t.fileName));
}

}  // namespace

DbError SqliteBackend::insert(const TableDef& t, Row& row) {
    if (row.partial)
        return {DbError::Code::PartialRecord, messages::partialRecord(t.fileName)};
    beforeWrite();
    DbError error;
    sqlite3_stmt* s = recordStatement(t, RecordStatement::Insert, &error);
    if (!s)
        return error;
    bindRecord(s, t, row.values);
    const int rc = sqlite3_step(s);
    sqlite3_reset(s);
    if (rc != SQLITE_DONE)
        return writeFailure(*this, rc, t);
    // The row id is the connection's latest insert, so it is taken before anything else can
    // insert. If the insert fails, the row keeps the id it came with.
    row.rid = sqlite3_last_insert_rowid(m_db);
    return {};
}

DbError SqliteBackend::update(const TableDef& t, const Row& row) {
    if (row.partial)
        return {DbError::Code::PartialRecord, messages::partialRecord(t.fileName)};
    beforeWrite();
    DbError error;
    sqlite3_stmt* s = recordStatement(t, RecordStatement::Update, &error);
    if (!s)
        return error;
    bindRecord(s, t, row.values);
    sqlite3_bind_int64(s, int(t.fields.size()) + 1, row.rid);
    const int rc = sqlite3_step(s);
    sqlite3_reset(s);
    if (rc != SQLITE_DONE)
        return writeFailure(*this, rc, t);
    // SQLite counts a matched row even if its values stay the same, so 0 means that no row with
    // this id exists any more.
    if (sqlite3_changes(m_db) == 0)
        return {DbError::Code::NoRecord, messages::recordDeletedByOther(t.fileName)};
    return {};
}

DbError SqliteBackend::remove(const TableDef& t, std::int64_t rid) {
    beforeWrite();
    DbError error;
    sqlite3_stmt* s = recordStatement(t, RecordStatement::Remove, &error);
    if (!s)
        return error;
    sqlite3_bind_int64(s, 1, rid);
    const int rc = sqlite3_step(s);
    sqlite3_reset(s);
    // Removing a row that is already gone succeeds, unlike updating one.
    return rc == SQLITE_DONE ? DbError() : failure(messages::deletingFrom(t.fileName));
}

DbError SqliteBackend::removeWhere(const TableDef& t, const Condition& where, std::int64_t* removed) {
    return deleteRows(t, where, {}, nullptr, removed);
}

DbError SqliteBackend::removeReturning(const TableDef& t, const Condition& where, const QList<int>& fields,
                                       QList<QList<Value>>* removed) {
    removed->clear();
    return deleteRows(t, where, fields, removed, nullptr);
}

DbError SqliteBackend::deleteRows(const TableDef& t, const Condition& where, const QList<int>& fields,
                                  QList<QList<Value>>* returned, std::int64_t* removed) {
    beforeWrite();
    QByteArray sql;
    QList<Param> params;
    if (DbError e = sqltext::compileCondition(t, where, kDialect, sql, params))
        return e;
    QByteArray text = "DELETE FROM " + quoted(t.sqlName) + removalIndex(t, where) + " WHERE " + sql;
    for (int i = 0; i < fields.size(); ++i)
        text += (i == 0 ? " RETURNING " : ", ") + quoted(t.fields[fields[i]].name);
    DbError error;
    sqlite3_stmt* s = statement(text, &error);
    if (!s)
        return error;
    sqlite3_clear_bindings(s);
    for (int i = 0; i < params.size(); ++i)
        bindStored(s, i + 1, params[i].type, params[i].value);
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        if (!returned)
            continue;
        QList<Value> values;
        values.reserve(fields.size());
        for (int c = 0; c < fields.size(); ++c)
            values.append(readStored(s, c, t.fields[fields[c]].type));
        returned->append(std::move(values));
    }
    sqlite3_reset(s);
    if (rc != SQLITE_DONE) {
        if (returned)
            returned->clear();
        return failure(messages::deletingFrom(t.fileName));
    }
    if (removed)
        *removed = sqlite3_changes(m_db);
    return {};
}

DbError SqliteBackend::empty(const TableDef& t) {
    return removeWhere(t, Condition(), nullptr);
}

DbError SqliteBackend::begin() {
    // BEGIN IMMEDIATE waits on the busy time-out for another writer; retry a few times in case
    // the other program holds the lock longer than that.
    endReadSnapshot();
    if (m_readOnly)
        return readOnlyFailure(messages::savingChanges());
    for (int attempt = 0;; ++attempt) {
        const int rc = sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) {
            m_writeTransaction = true;
            return {};
        }
        if ((rc & 0xff) != SQLITE_BUSY || attempt == 3)
            return failure(messages::startingTransaction());
    }
}

DbError SqliteBackend::beginSnapshot() {
    endReadSnapshot();
    // A deferred transaction reads one snapshot from its first read to its end.
    if (sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
        return failure(messages::startingTransaction());
    m_writeTransaction = true;
    return {};
}

std::optional<std::uint64_t> SqliteBackend::changeMark() {
    if (!m_db)
        return std::nullopt;
    // The data version below is the one the connection's last read found: outside a read scope,
    // another program's commit since then shows only once a read looks. The statement that
    // looks is a read of the file header alone; inside a scope it begins the scope's snapshot,
    // so that the mark is the one of what the scope reads.
    if (!m_writeTransaction) {
        beginRead();
        DbError error;
        if (sqlite3_stmt* s = statement("PRAGMA data_version", &error)) {
            sqlite3_step(s);
            sqlite3_reset(s);
        }
    }
    return storedMark();
}

std::optional<std::uint64_t> SqliteBackend::storedMark() const {
    if (!m_db)
        return std::nullopt;
    // The file's data version moves with every commit of any connection; the count of rows this
    // connection changed moves inside its own transactions too, the rollbacks when they are undone.
    unsigned int version = 0;
    if (sqlite3_file_control(m_db, "main", SQLITE_FCNTL_DATA_VERSION, &version) != SQLITE_OK)
        return std::nullopt;
    return (std::uint64_t(version) << 40) + std::uint64_t(sqlite3_total_changes64(m_db)) + m_rollbacks;
}

std::optional<std::uint64_t> SqliteBackend::transactionMark() {
    // The file's data version moves with this connection's own commits and, at the start of a
    // transaction, with any commit of another connection that the transaction finds; between two
    // transactions of this connection nothing else moves it. It must not look for other commits
    // after a commit: one made just then would be taken for part of the committed state.
    return storedMark();
}

DbError SqliteBackend::commit() {
    // If the commit fails, the flag stays set, so the transaction still counts as open and can be
    // rolled back.
    if (DbError e = exec("COMMIT"))
        return e;
    m_writeTransaction = false;
    return {};
}

DbError SqliteBackend::rollback() {
    // Counted even if SQLite has already undone the transaction: the count of changed rows does
    // not go back, so without this the mark would not show that the data did.
    ++m_rollbacks;
    m_writeTransaction = false;
    // After some errors, such as a full disk, SQLite may roll back by itself. Autocommit is then
    // on again, and a ROLLBACK would fail for want of a transaction.
    if (sqlite3_get_autocommit(m_db))
        return {};
    return exec("ROLLBACK");
}

// The paths are compared as text, so both must be written in the same way: a relative and an
// absolute path to one file do not match.
bool SqliteBackend::isCompanionOf(const QString& path, const QString& storeFile) {
    if (path == StoreLock::lockFileOf(storeFile))
        return true;
    for (const QString& suffix : kCompanionSuffixes)
        if (path == storeFile + suffix)
            return true;
    return false;
}

// In WAL mode commits go to the "-wal" file and reach the main file at a checkpoint, so the main
// file's time alone can be too old. The later of the two counts.
QDateTime SqliteBackend::lastChange(const QString& storeFile) {
    const QDateTime own = QFileInfo(storeFile).lastModified();
    const QFileInfo wal(storeFile + QStringLiteral("-wal"));
    return wal.exists() && wal.lastModified() > own ? wal.lastModified() : own;
}

// Tries to claim the store and drops the claim on return, so the answer holds for that moment
// only. A failure for another reason is answered as not in use.
bool SqliteBackend::inUse(const QString& storeFile) {
    std::unique_ptr<StoreClaim> held;
    return claim(storeFile, &held).code == DbError::Code::StoreInUse;
}

// *out is set only on success; on the other ways out the local claim is destroyed. A store that
// does not exist yet can be claimed, and then there is nothing to probe.
DbError SqliteBackend::claim(const QString& storeFile, std::unique_ptr<StoreClaim>* out) {
    auto claim = std::make_unique<SqliteStoreClaim>(storeFile);
    if (DbError e = claim->lock().acquire(storeFile, StoreLock::Mode::Exclusive))
        return e;
    // Our programs are kept out by the lock from here on; others are only seen, not kept out.
    if (QFileInfo::exists(storeFile) && sqliteConnectionsOpen(storeFile))
        return {DbError::Code::StoreInUse, StoreLock::inUseMessage(storeFile)};
    *out = std::move(claim);
    return {};
}

DbError SqliteBackend::snapshotTo(const QString& file) {
    endReadSnapshot();
    sqlite3* target = nullptr;
    if (sqlite3_open(file.toUtf8().constData(), &target) != SQLITE_OK) {
        sqlite3_close(target);
        return {DbError::Code::StoreFailure, messages::cannotCreateFile(file)};
    }
    sqlite3_backup* backup = sqlite3_backup_init(target, "main", m_db, "main");
    int rc = SQLITE_ERROR;
    if (backup) {
        while ((rc = sqlite3_backup_step(backup, -1)) == SQLITE_BUSY || rc == SQLITE_LOCKED)
            sqlite3_sleep(50);
        sqlite3_backup_finish(backup);
    }
    const QString message = QString::fromUtf8(sqlite3_errmsg(target));
    sqlite3_close(target);
    if (rc != SQLITE_DONE)
        return {DbError::Code::StoreFailure, messages::cannotCopyStore(file, message)};
    return {};
}

}  // namespace chronodex::db
