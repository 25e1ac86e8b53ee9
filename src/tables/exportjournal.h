#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include "db/dateformat.h"
#include "db/dberror.h"

namespace chronodex::db {
class Database;
}

namespace chronodex::tables {

class Journal;

// What an export wrote, as its journal entry keeps it.
struct ExportRecord {
    QString format;  // the payroll package's name
    int branch = 0;
    QDate from;
    QDate to;
    int rows = 0;           // records written
    QStringList files;      // the files put in place
    QStringList checksums;  // their SHA-256 in hex, in the order of files
};

// Writes the entry of an export whose files are in place, in a transaction of its own: one line
// per file, its name (Avant) and its SHA-256 (Apres, in base64: the hex form is wider than the
// field), the format and the export folder in the reason.
db::DbError recordExport(db::Database& db, Journal& journal, const ExportRecord& exported);

// Hours of a period that changed after they were last exported. For each date of the period,
// its last export is the latest export entry of the branch whose period holds the date; a date
// never exported has nothing to compare with. A change after it is a later entry that changed the
// date's punch days: a change or deletion of one day in the punch window (counted by employee),
// or a conversion, authorisation or deletion that met the date and did something (counted by
// entry: a batch names no employee).
struct ChangesSinceExport {
    QDateTime exportedAt;  // the oldest of the last exports of the dates that changed
    int employees = 0;     // employees whose days were changed one by one
    int batches = 0;       // batch entries that changed punch days of those dates
    bool any() const { return employees > 0 || batches > 0; }
};

db::DbError changesSinceExport(db::Database& db, int branch, const QDate& from, const QDate& to,
                               ChangesSinceExport* out);

// "Les heures de 4 employés ont changé depuis l'exportation du 02-01-27 à 14:05.", the date in
// the installation's format; empty when nothing changed.
QString changesSinceExportText(const ChangesSinceExport& changes, const db::DateFormat& dateFormat);

}  // namespace chronodex::tables
