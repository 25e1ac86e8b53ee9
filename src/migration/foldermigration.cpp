#include "foldermigration.h"

#include <QDir>
#include <QFileInfo>
#include <optional>

#include "core/tablecsv.h"
#include "db/table.h"
#include "db/valuefit.h"
#include "fieldmapping.h"
#include "migrationmessages.h"
#include "paradoxtablereader.h"
#include "tables/batchjournal.h"
#include "tables/journal.h"

namespace chronodex::migration {

namespace {

// A value for the report as it was read, before any conversion to the store's field.
QString readText(const db::Value& v) {
    // Fifteen significant digits show 0.1 as "0.1"; seventeen would show 0.10000000000000001,
    // which nobody typed.
    if (v.isDouble())
        return QString::number(v.toDouble(), 'g', 15);
    if (v.isDate())
        return v.toDate().toString(Qt::ISODate);
    if (v.isBool())
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return v.isInteger() ? QString::number(v.toInt()) : v.toText();
}

}  // namespace

FolderMigration::FolderMigration(db::Database& target) : m_db(target) {}

QList<FoundTable> FolderMigration::tablesIn(const QString& folder) {
    QList<FoundTable> found;
    // Every entry, not only the readable files: a folder, a link that leads nowhere or a pipe
    // under a table's name is tried, and fails that table with its reason.
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const db::TableDef& t : db::Catalogue::tables()) {
        if (t.dbase)
            continue;
        FoundTable table{&t, {}};
        for (const QFileInfo& f : entries)
            if (f.fileName().compare(t.fileName, Qt::CaseInsensitive) == 0)
                table.paths.append(f.absoluteFilePath());
        if (!table.paths.isEmpty())
            found.append(table);
    }
    return found;
}

db::DbError FolderMigration::openStore(const QString& dataFolder, db::Database& db) {
    // An empty store file is one whose making stopped before its first write (a full disk):
    // it is made again, not taken for a store without tables.
    const QFileInfo begun(db::Database::storeFile(dataFolder));
    const bool neverWritten = begun.isFile() && !begun.isSymLink() && begun.size() == 0;
    if (db::Database::isServerStore(dataFolder) || (db::Database::holdsStore(dataFolder) && !neverWritten))
        return db.open(dataFolder);
    if (db::DbError e = createStore(dataFolder))
        return e;
    if (db::DbError e = db.open(dataFolder)) {
        removeNewStore(dataFolder);
        return e;
    }
    return {};
}

db::DbError FolderMigration::createStore(const QString& dataFolder) {
    if (db::DbError e = db::Database::createDataFolder(dataFolder)) {
        // A store begun on a full disk would be taken for one by the next run, which would then
        // find none of its tables: what was begun here goes.
        if (!db::Database::isServerStore(dataFolder))
            removeNewStore(dataFolder);
        return e;
    }
    return {};
}

void FolderMigration::removeNewStore(const QString& dataFolder) {
    const QString store = db::Database::storeFile(dataFolder);
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        const QFileInfo file(store + QLatin1String(suffix));
        // Only files: a path that is not a regular file is never removed.
        if (file.isFile() && !file.isSymLink())
            QFile::remove(file.filePath());
    }
}

// Only punch.DB decides: a store without punch days passes even if its other tables hold rows, and
// those are emptied as their turn comes. With m_replace set, the table is not even opened.
db::DbError FolderMigration::checkTarget() {
    if (m_replace)
        return {};
    db::Table punch(m_db, QStringLiteral("punch.DB"));
    if (db::DbError e = punch.open())
        return e;
    if (punch.recordCount() > 0)
        return {db::DbError::Code::StoreFailure, messages::storeHoldsPunchDays(m_db.folder())};
    return {};
}

bool FolderMigration::run(const QString& folder) {
    const bool done = migrateTables(folder);
    if (m_outcomes.isEmpty())
        return done;
    // Each table was committed on its own: the entry follows them, in its own transaction, and
    // names what each table became, a stopped migration's too.
    QList<tables::BatchPart> parts;
    for (const TableOutcome& o : std::as_const(m_outcomes))
        parts.append({o.fileName, o.read, o.stored, o.refused, o.failed ? o.error : QString()});
    tables::Journal journal(m_db);
    if (db::DbError e = tables::recordMigration(m_db, journal, QDir::toNativeSeparators(folder), parts)) {
        if (m_error.isEmpty())
            m_error = QStringLiteral(
                          "Les tables sont migrées, mais le journal n'a pu enregistrer la migration : %1")
                          .arg(e.message);
        return false;
    }
    return done;
}

bool FolderMigration::migrateTables(const QString& folder) {
    m_error.clear();
    m_outcomes.clear();
    m_report = {};
    m_stop = false;
    if (db::DbError e = checkTarget()) {
        m_error = e.message;
        return false;
    }
    const auto tables = tablesIn(folder);
    if (tables.isEmpty()) {
        m_error = messages::noParadoxTables(QDir::toNativeSeparators(folder));
        return false;
    }
    // poin01.dbf is the payroll package's file, written again by every export: not store data.
    for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files))
        if (f.fileName().compare(QLatin1String("poin01.dbf"), Qt::CaseInsensitive) == 0)
            m_report.add({f.fileName(), 0, {}, {}, messages::dbaseLeftAlone(f.fileName())});

    bool allGood = true;
    for (int i = 0; i < tables.size(); ++i) {
        if (m_stop) {
            m_error = messages::stopped();
            return false;
        }
        if (onTableStarted)
            onTableStarted(tables[i].table->fileName, i, int(tables.size()));
        const FoundTable& found = tables[i];
        const TableOutcome outcome =
            found.paths.size() == 1 ? migrateTable(*found.table, found.paths[0]) : twoSpellings(found);
        allGood = allGood && !outcome.failed;
        m_outcomes.append(outcome);
        if (onTableDone)
            onTableDone(outcome);
    }
    if (m_stop) {
        m_error = messages::stopped();
        return false;
    }
    return allGood;
}

// Two files of one table that differ only in case: the old engine, on a system that does not
// tell them apart, could only have used one of them, and nothing says which. Taking either
// could leave the right one behind without a word, so neither is taken.
TableOutcome FolderMigration::twoSpellings(const FoundTable& found) {
    QStringList names;
    for (const QString& path : found.paths)
        names.append(QFileInfo(path).fileName());
    TableOutcome outcome;
    outcome.fileName = found.table->fileName;
    outcome.path = found.paths.join(QStringLiteral(", "));
    outcome.failed = true;
    outcome.error = messages::twoSpellings(names);
    m_report.add({found.table->fileName, 0, {}, {}, outcome.error});
    return outcome;
}

TableOutcome FolderMigration::migrateTable(const db::TableDef& table, const QString& path) {
    TableOutcome outcome;
    outcome.fileName = table.fileName;
    outcome.path = path;
    const qsizetype reportMark = m_report.size();
    QString failure;
    const auto failed = [&](const QString& why) {
        // Nothing of the table was kept: its lines about single values would mislead.
        m_report.truncate(reportMark);
        m_report.add({table.fileName, 0, {}, {}, why});
        outcome.failed = true;
        outcome.error = why;
        outcome.stored = 0;
        outcome.refused = 0;
        return outcome;
    };

    db::Transaction transaction(m_db);
    if (transaction.beginError())
        return failed(transaction.beginError().message);
    if (db::DbError e = m_db.emptyTable(table))
        return failed(e.message);

    ParadoxTableReader reader;
    if (!m_readerProgram.isEmpty())
        reader.setProgram(m_readerProgram);
    reader.setSilenceLimitMs(m_silenceLimitMs);

    ParadoxTableHeader header;
    FieldMapping mapping;
    std::optional<CodePageText> text;
    QStringList keyNames;
    for (int k : table.primary.fields)
        keyNames.append(table.fields[k].name);
    db::Row row{0, QList<db::Value>(table.fields.size())};

    const auto onHeader = [&](const ParadoxTableHeader& h) {
        header = h;
        // A code page without a converter refuses only the texts that need one, value by value.
        text.emplace(h.codePage, h.languageDriver);
        mapping = FieldMapping::build(table, header, *text);
        for (const FieldMapping::Note& n : std::as_const(mapping.notes))
            m_report.add({table.fileName, 0, n.field, {}, n.reason});
        return true;
    };

    const auto onRecords = [&](const char* records, int count) {
        for (int r = 0; r < count; ++r) {
            if (m_stop)
                return false;
            const char* record = records + qsizetype(r) * header.recordSize;
            const qint64 number = ++outcome.read;
            bool fits = true;
            for (int f = 0; f < table.fields.size(); ++f) {
                const int p = mapping.source[f];
                if (p < 0) {
                    row.values[f] = db::Value();
                    continue;
                }
                DecodedValue d = decodeParadoxValue(header.fields[p], record + mapping.offsets[p], *text);
                if (!d.refusal.isEmpty()) {
                    m_report.add({table.fileName, number, table.fields[f].name, d.raw, d.refusal});
                    fits = false;
                    continue;
                }
                row.values[f] = std::move(d.value);
                if (db::DbError e = db::fitValue(table, f, row.values[f])) {
                    m_report.add(
                        {table.fileName, number, table.fields[f].name, readText(row.values[f]), e.message});
                    fits = false;
                }
            }
            if (!fits) {
                ++outcome.refused;
                continue;
            }
            row.rid = 0;
            const db::DbError e = m_db.insertRow(table, row);
            if (e.code == db::DbError::Code::KeyViolation) {
                QStringList key;
                for (int k : table.primary.fields)
                    key.append(core::exchangeText(table.fields[k], row.values[k]));
                m_report.add(
                    {table.fileName, number, keyNames.join(';'), key.join(';'), messages::keyRefused()});
                ++outcome.refused;
                continue;
            }
            if (e) {
                failure = e.message;
                return false;
            }
            ++outcome.stored;
        }
        if (onRecordsRead)
            onRecordsRead(outcome.read, header.recordCount);
        return true;
    };

    if (!reader.read(path, onHeader, onRecords))
        return failed(failure.isEmpty() ? reader.error() : failure);
    if (db::DbError e = transaction.commit())
        return failed(e.message);
    return outcome;
}

}  // namespace chronodex::migration
