// Table verification and rebuild for the SQLite store: the store's own integrity check, the
// layout compared with a reference store made from the catalogue, and the rebuild by copying.
#include <sqlite3.h>

#include <QSet>

#include "enginemessages.h"
#include "sqlitebackend.h"
#include "sqltext.h"

namespace chronodex::db {

namespace {

// A statement prepared for one use.
class Statement {
public:
    // If preparing fails, the handle stays null and the result code is kept, so callers must ask
    // ok() before they read, bind or step. Finalizing a null handle does nothing, so the
    // destructor needs no test.
    Statement(sqlite3* db, const QByteArray& sql) {
        m_rc = sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &m_stmt, nullptr);
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    // A copy would finalize the same handle a second time.
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return m_rc == SQLITE_OK && m_stmt; }
    sqlite3_stmt* get() const { return m_stmt; }
    int step() { return sqlite3_step(m_stmt); }
    // Columns count from 0 here, but parameters count from 1 in bindText. A NULL, such as the
    // default of a column that has none, reads as an empty string.
    QString text(int column) const {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column)));
    }
    void bindText(int index, const QString& text) {
        const QByteArray utf8 = text.toUtf8();
        // The UTF-8 bytes die when this method returns, so SQLite has to take its own copy of
        // them.
        sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }

private:
    sqlite3_stmt* m_stmt = nullptr;
    int m_rc = SQLITE_ERROR;
};

// The layout of a table as the store describes it: its columns and its indexes, one line each,
// so that two stores can be compared line for line.
//
// The names of the indexes come from the store file, which may come from outside (a restored
// archive, a copied folder): they are read and passed on as bound values only, through the
// table-valued forms of the pragmas, never put into the text of a statement.
QStringList describeLayout(sqlite3* db, const QString& table) {
    QStringList lines;
    Statement columns(db, "SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?)");
    if (columns.ok())
        columns.bindText(1, table);
    while (columns.ok() && columns.step() == SQLITE_ROW)
        lines << QStringLiteral("colonne %1 %2%3 par défaut %4%5")
                     .arg(columns.text(0), columns.text(1),
                          sqlite3_column_int(columns.get(), 2) ? QStringLiteral(" NOT NULL") : QString(),
                          columns.text(3),
                          sqlite3_column_int(columns.get(), 4) ? QStringLiteral(" clé") : QString());
    Statement indexes(db, "SELECT name, \"unique\" FROM pragma_index_list(?)");
    if (indexes.ok())
        indexes.bindText(1, table);
    QStringList indexLines;
    while (indexes.ok() && indexes.step() == SQLITE_ROW) {
        const QString name = indexes.text(0);
        QStringList fields;
        Statement info(db, "SELECT name FROM pragma_index_info(?) ORDER BY seqno");
        if (info.ok())
            info.bindText(1, name);
        while (info.ok() && info.step() == SQLITE_ROW)
            fields << info.text(0);
        indexLines << QStringLiteral("index %1%2 (%3)")
                          .arg(name,
                               sqlite3_column_int(indexes.get(), 1) ? QStringLiteral(" unique") : QString(),
                               fields.join(QStringLiteral(", ")));
    }
    indexLines.sort();
    return lines + indexLines;
}

// The unique indexes the store keeps for a table.
QList<const IndexDef*> uniqueIndexes(const TableDef& t) {
    // The pointers point into the given table definition, which must outlive the list. The primary
    // comes first, and rebuildTable removes repeated rows in this order. An index kept by the
    // primary has no index of its own in the store and is left out.
    QList<const IndexDef*> out;
    if (t.hasKey() && t.primary.unique)
        out << &t.primary;
    for (const IndexDef& ix : t.indexes)
        if (ix.unique && !ix.keptByPrimary)
            out << &ix;
    return out;
}

// The quoted fields in index order, as GROUP BY and PARTITION BY take them. The index must have at
// least one field, or the statement built around the list would not parse.
QByteArray fieldList(const TableDef& t, const IndexDef& ix) {
    QByteArray out;
    for (int f : ix.fields)
        out += (out.isEmpty() ? "" : ", ") + sqltext::quoted(t.fields[f].name);
    return out;
}

QString indexLabel(const TableDef& t, const IndexDef& ix) {
    return ix.name.isEmpty() ? QStringLiteral("la clé primaire de %1").arg(t.fileName)
                             : QStringLiteral("l'index %1 de %2").arg(ix.name, t.fileName);
}

// The groups of types here must stay the same as in bindBlank, so that a blank gets the same
// storage type as the values that rebuildTable casts for that column.
const char* storageType(FieldType type) {
    switch (type) {
        case FieldType::Alpha:
            return "TEXT";
        case FieldType::Number:
        case FieldType::Time:
            return "REAL";
        default:
            return "INTEGER";
    }
}

void bindBlank(sqlite3_stmt* s, int index, FieldType type) {
    switch (type) {
        case FieldType::Alpha:
            // The literal lives as long as the program, so SQLite may keep the pointer without
            // copying.
            sqlite3_bind_text(s, index, "", 0, SQLITE_STATIC);
            return;
        case FieldType::Number:
        case FieldType::Time:
            sqlite3_bind_double(s, index, SqliteBackend::kBlankReal);
            return;
        default:
            sqlite3_bind_int64(s, index, SqliteBackend::kBlankInteger);
    }
}

}  // namespace

DbError SqliteBackend::checkReplacement(const QString& candidate, const QString& storeFile) {
    const auto refused = [&](const QString& why) {
        return DbError{DbError::Code::DamagedStore, messages::restoredStoreUnsound(storeFile, why)};
    };
    SqliteBackend copy;
    if (DbError e = copy.open(candidate, false, Sharing::Private))
        return refused(e.message);
    // A file that is not a database at all opens without complaint and fails at the first read.
    if (const int rc =
            sqlite3_exec(copy.m_db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        rc != SQLITE_OK)
        return refused(messages::storeReason(rc, QString::fromUtf8(sqlite3_errmsg(copy.m_db))));
    for (const TableDef& t : Catalogue::tables()) {
        if (t.dbase)
            continue;
        if (!copy.hasTable(t))
            return refused(messages::unknownTable(t.fileName));
        TableCheck check;
        if (DbError e = copy.checkTable(t, kBusyTimeoutMs, &check))
            return refused(e.message);
        if (check.storageDamaged)
            return refused(messages::tableDamaged(t.fileName, check.findings.value(0)));
        if (DbError e = copy.checkFields(t))
            return refused(e.message);
    }
    return {};
}

DbError SqliteBackend::checkTable(const TableDef& t, int waitMs, TableCheck* out) {
    *out = {};
    if (m_writeTransaction)
        return {DbError::Code::StoreFailure,
                QStringLiteral("Une table ne peut pas être vérifiée pendant une transaction.")};
    endReadSnapshot();

    // Another program writing: wait for it only so long, then leave the table unchecked.
    sqlite3_busy_timeout(m_db, waitMs);
    const int rc = sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
    if ((rc & 0xff) == SQLITE_BUSY) {
        out->status = TableCheck::Status::Busy;
        return {};
    }
    if (rc != SQLITE_OK)
        return failure(QStringLiteral("la vérification de %1").arg(t.fileName));
    sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);

    // One read snapshot for the whole check.
    if (DbError e = exec("BEGIN"))
        return e;
    if (!hasTable(t)) {
        out->findings << QStringLiteral("La table %1 manque.").arg(t.fileName);
    } else {
        Statement integrity(m_db, "PRAGMA integrity_check(" + sqltext::quoted(t.sqlName) + ")");
        int step = SQLITE_ERROR;
        while (integrity.ok() && (step = integrity.step()) == SQLITE_ROW) {
            const QString line = integrity.text(0);
            if (line != QLatin1String("ok"))
                out->findings << line;
        }
        if (!integrity.ok() || step != SQLITE_DONE)
            out->findings << QStringLiteral("La vérification d'intégrité de %1 a échoué : %2")
                                 .arg(t.fileName, QString::fromUtf8(sqlite3_errmsg(m_db)));
        out->storageDamaged = !out->findings.isEmpty();

        // The layout the catalogue gives, made in a store of its own for comparison.
        SqliteBackend reference;
        // Ending a read snapshot writes nothing; the reference's error is the one to report.
        // A store in memory has no file to lock: shared, it would leave a lock file named
        // ":memory:-lock" in the current folder.
        if (DbError e = reference.open(QStringLiteral(":memory:"), true, SqliteBackend::Sharing::Private)) {
            static_cast<void>(exec("COMMIT"));
            return e;
        }
        if (DbError e = reference.createTable(t)) {
            static_cast<void>(exec("COMMIT"));
            return e;
        }
        const QStringList expected = describeLayout(reference.handle(), t.sqlName);
        const QStringList found = describeLayout(m_db, t.sqlName);
        for (const QString& line : expected)
            if (!found.contains(line))
                out->findings << QStringLiteral("Absent ou différent : %1").arg(line);
        for (const QString& line : found)
            if (!expected.contains(line))
                out->findings << QStringLiteral("Absent du catalogue : %1").arg(line);

        if (!out->storageDamaged) {
            for (const IndexDef* ix : uniqueIndexes(t)) {
                const QByteArray fields = fieldList(t, *ix);
                Statement keys(m_db, "SELECT COUNT(*) FROM (SELECT 1 FROM " + sqltext::quoted(t.sqlName) +
                                         " GROUP BY " + fields + " HAVING COUNT(*) > 1)");
                if (!keys.ok() || keys.step() != SQLITE_ROW) {
                    out->findings << QStringLiteral("Les clés de %1 ne peuvent pas être lues : %2")
                                         .arg(indexLabel(t, *ix), QString::fromUtf8(sqlite3_errmsg(m_db)));
                    continue;
                }
                if (const qint64 n = sqlite3_column_int64(keys.get(), 0))
                    out->findings << QStringLiteral("%1 valeurs de %2 se trouvent dans plus d'une ligne.")
                                         .arg(n)
                                         .arg(indexLabel(t, *ix));
            }
        }
    }
    // The snapshot wrote nothing; after the store reported damage, ending it can fail too.
    if (exec("COMMIT"))
        static_cast<void>(exec("ROLLBACK"));
    out->status = out->findings.isEmpty() ? TableCheck::Status::Good : TableCheck::Status::Damaged;
    return {};
}

DbError SqliteBackend::rebuildTable(const TableDef& t, const TableCheck& check, TableRebuild* out) {
    *out = {};
    if (DbError e = begin())
        return e;
    const auto fail = [this](DbError e) {
        if (DbError r = rollback())
            e.message += QLatin1Char(' ') + r.message;
        return e;
    };

    // The fresh table: the catalogue's columns, no index yet, so that every readable row goes in.
    TableDef bare = t;
    bare.sqlName = t.sqlName + QStringLiteral("$rebuild");
    bare.primary = {};
    bare.indexes.clear();
    const QByteArray fresh = sqltext::quoted(bare.sqlName);
    const QByteArray old = sqltext::quoted(t.sqlName);
    if (DbError e = exec(("DROP TABLE IF EXISTS " + fresh).constData()))
        return fail(e);
    if (DbError e = createTable(bare))
        return fail(e);

    const bool oldExists = hasTable(t);
    if (oldExists) {
        QSet<QString> oldColumns;
        {
            Statement columns(m_db, "SELECT name FROM pragma_table_info(?)");
            if (columns.ok())
                columns.bindText(1, t.sqlName);
            while (columns.ok() && columns.step() == SQLITE_ROW)
                oldColumns.insert(columns.text(0));
        }
        // Each column read in the catalogue's storage type; a missing column reads as blank.
        QByteArray select = "SELECT \"_rid\"";
        QByteArray insert = "INSERT INTO " + fresh + " (\"_rid\"";
        for (const FieldDef& f : t.fields) {
            select += oldColumns.contains(f.name)
                          ? ", CAST(" + sqltext::quoted(f.name) + " AS " + storageType(f.type) + ')'
                          : QByteArray(", NULL");
            insert += ", " + sqltext::quoted(f.name);
        }
        insert += ") VALUES (?";
        for (int i = 0; i < t.fields.size(); ++i)
            insert += ", ?";
        insert += ')';
        Statement put(m_db, insert);
        if (!put.ok())
            return fail(failure(QStringLiteral("la reconstruction de %1").arg(t.fileName)));

        // Rows in stored order until the storage fails, then from the end backwards to the
        // failure, so that a damaged page loses only the rows it held.
        std::int64_t lastForward = std::numeric_limits<std::int64_t>::min();
        bool readAll = false;
        const auto copy = [&](const QByteArray& sql, bool forward) -> DbError {
            Statement rows(m_db, sql);
            if (!rows.ok())
                return {};
            if (!forward)
                sqlite3_bind_int64(rows.get(), 1, lastForward);
            int rc;
            while ((rc = rows.step()) == SQLITE_ROW) {
                const std::int64_t rid = sqlite3_column_int64(rows.get(), 0);
                sqlite3_reset(put.get());
                sqlite3_bind_int64(put.get(), 1, rid);
                for (int i = 0; i < t.fields.size(); ++i) {
                    sqlite3_value* v = sqlite3_column_value(rows.get(), i + 1);
                    if (sqlite3_value_type(v) == SQLITE_NULL)
                        bindBlank(put.get(), i + 2, t.fields[i].type);
                    else
                        sqlite3_bind_value(put.get(), i + 2, v);
                }
                if (put.step() != SQLITE_DONE)
                    return failure(QStringLiteral("la reconstruction de %1").arg(t.fileName));
                if (forward)
                    lastForward = rid;
            }
            if (forward)
                readAll = rc == SQLITE_DONE;
            return {};
        };
        if (DbError e = copy(select + " FROM " + old + " NOT INDEXED ORDER BY \"_rid\"", true))
            return fail(e);
        if (!readAll)
            if (DbError e =
                    copy(select + " FROM " + old + " NOT INDEXED WHERE \"_rid\" > ? ORDER BY \"_rid\" DESC",
                         false))
                return fail(e);

        if (!check.storageDamaged) {
            if (DbError e = exec(("DROP TABLE " + old).constData()))
                return fail(e);
        } else {
            // Dropping walks the damaged pages and fails there: take the table and its indexes
            // out of the schema instead, and let a vacuum give their pages back afterwards.
            if (DbError e = exec("PRAGMA writable_schema=ON"))
                return fail(e);
            Statement forget(m_db, "DELETE FROM sqlite_master WHERE tbl_name = ?");
            if (forget.ok())
                forget.bindText(1, t.sqlName);
            const bool forgotten = forget.ok() && forget.step() == SQLITE_DONE;
            if (DbError e = exec("PRAGMA writable_schema=RESET"))
                return fail(e);
            if (!forgotten)
                return fail(
                    failure(QStringLiteral("la suppression de la table endommagée %1").arg(t.fileName)));
        }
    }
    if (DbError e = exec(("ALTER TABLE " + fresh + " RENAME TO " + old).constData()))
        return fail(e);

    // Rows that a unique key refuses: the first row of each key stays.
    for (const IndexDef* ix : uniqueIndexes(t)) {
        QList<std::int64_t> rids;
        {
            Statement dup(m_db, "SELECT \"_rid\" FROM (SELECT \"_rid\", ROW_NUMBER() OVER (PARTITION BY " +
                                    fieldList(t, *ix) + " ORDER BY \"_rid\") AS n FROM " + old +
                                    ") WHERE n > 1 ORDER BY \"_rid\"");
            if (!dup.ok())
                return fail(failure(QStringLiteral("la reconstruction de %1").arg(t.fileName)));
            while (dup.step() == SQLITE_ROW)
                rids << sqlite3_column_int64(dup.get(), 0);
        }
        for (std::int64_t rid : rids) {
            std::optional<Row> row;
            if (DbError e = fetchByRid(t, rid, &row))
                return fail(e);
            if (row)
                out->refused << *row;
            if (DbError e = remove(t, rid))
                return fail(e);
        }
    }
    if (DbError e = createTable(t))
        return fail(e);
    {
        Statement count(m_db, "SELECT COUNT(*) FROM " + old);
        if (count.ok() && count.step() == SQLITE_ROW)
            out->rowsKept = sqlite3_column_int64(count.get(), 0);
    }
    if (DbError e = commit())
        return fail(e);
    if (check.storageDamaged)
        static_cast<void>(exec("VACUUM"));  // only gives space back: the table is sound without it
    return {};
}

}  // namespace chronodex::db
