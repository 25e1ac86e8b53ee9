#pragma once

#include <QList>
#include <QString>

#include "db/dberror.h"

namespace chronodex::db {
class Database;
}

namespace chronodex::tables {

class Journal;

// The entries of the batches that commit in several transactions of their own (an import
// commits row batches, a migration one table at a time) or that replace the store itself (a
// restore). Each is written in a transaction of its own once the batch has ended, and says what
// the batch committed: a batch killed before its end has no entry, though what it committed
// stays.

// One file or table of a batch: its name and what became of its records.
struct BatchPart {
    QString name;
    qint64 read = 0;
    qint64 stored = 0;
    qint64 refused = 0;
    QString error;  // why the part stopped; empty when it went to its end
};

// An import of punch data files into Import.DB: one line per file, the punches stored in all.
db::DbError recordImport(db::Database& db, Journal& journal, const QList<BatchPart>& files);
// A folder migration into a new store: one line per table, the tables migrated in all.
db::DbError recordMigration(db::Database& db, Journal& journal, const QString& sourceFolder,
                            const QList<BatchPart>& tables);
// A restore that replaced the store: written into the restored store, after its own journal
// (the backup's), since the store it would have gone into is gone.
db::DbError recordRestore(db::Database& db, Journal& journal, const QString& archive, int files);

}  // namespace chronodex::tables
