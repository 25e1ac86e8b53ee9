/*
 * Writes the journal entry that sums up an import, a migration or a restore. Each function fills
 * one entry with a count, a reason holding the source path and, for imports and migrations, a line
 * per part. They all finish in one helper that gives the entry its own transaction.
 */
#include "batchjournal.h"

#include <QFileInfo>

#include "db/database.h"
#include "journal.h"

namespace chronodex::tables {

namespace {

db::DbError writeAlone(db::Database& db, Journal& journal, JournalEntry& entry) {
    db::Transaction transaction(db);
    if (transaction.beginError())
        return transaction.beginError();
    if (db::DbError e = journal.write(entry))
        return e;
    return transaction.commit();
}

// "1200 lus" before, "1198 enregistrés, 2 refusés" (and why it stopped) after.
FieldChange partLine(const BatchPart& part) {
    QString after = QStringLiteral("%1 enregistrés, %2 refusés").arg(part.stored).arg(part.refused);
    // A part that stopped early reads, for example, "500 enregistrés, 0 refusés ; arrêt : "
    // followed by its error.
    if (!part.error.isEmpty())
        after += QStringLiteral(" ; arrêt : ") + part.error;
    return {part.name, QStringLiteral("%1 lus").arg(part.read), after};
}

}  // namespace

db::DbError recordImport(db::Database& db, Journal& journal, const QList<BatchPart>& files) {
    JournalEntry entry;
    entry.operation = JournalOperation::Import;
    qint64 stored = 0;
    // Lines carry the bare file name; the folder goes once into the reason, taken from the first
    // file. Two files storing 1198 and 500 punches give a count of 1698.
    for (const BatchPart& f : files) {
        stored += f.stored;
        entry.changes.append(partLine({QFileInfo(f.name).fileName(), f.read, f.stored, f.refused, f.error}));
    }
    entry.count = int(stored);
    if (!files.isEmpty())
        entry.reason = QFileInfo(files.first().name).absolutePath();
    return writeAlone(db, journal, entry);
}

db::DbError recordMigration(db::Database& db, Journal& journal, const QString& sourceFolder,
                            const QList<BatchPart>& tables) {
    JournalEntry entry;
    entry.operation = JournalOperation::Migration;
    int migrated = 0;
    for (const BatchPart& t : tables) {
        // A table that stopped on an error keeps its line but is left out of the count.
        migrated += t.error.isEmpty() ? 1 : 0;
        entry.changes.append(partLine(t));
    }
    entry.count = migrated;
    entry.reason = sourceFolder;
    return writeAlone(db, journal, entry);
}

db::DbError recordRestore(db::Database& db, Journal& journal, const QString& archive, int files) {
    JournalEntry entry;
    entry.operation = JournalOperation::Restore;
    entry.count = files;
    entry.reason = archive;
    return writeAlone(db, journal, entry);
}

}  // namespace chronodex::tables
