#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "db/catalogue.h"
#include "db/condition.h"
#include "db/database.h"
#include "db/dateformat.h"
#include "db/value.h"

namespace chronodex::core {

// The text form of field values outside the windows: dates "YYYY-MM-DD", times "hh:mm:ss",
// Logical "true"/"false", numbers as they are, blanks empty.
QString exchangeText(const db::FieldDef& field, const db::Value& value);

// Reads a value for a field from such a text. Dates may also be written in the installation's
// date format, times as "hh:mm", Logical as true/false, yes/no, oui/non, 1/0. An empty text is
// a blank. Returns a ValueDoesNotFit error that names the field when the text is no such value.
db::DbError readExchangeText(const db::TableDef& table, int field, const QString& text,
                             const db::DateFormat& dateFormat, db::Value* out);

// Comma-separated values as spreadsheets write them: fields with commas, quotes or line breaks
// are quoted, quotes doubled.
QString csvField(const QString& text);
// Splits CSV text into records; each record keeps the line number on which it starts. Lines end
// with LF, CR LF or a CR alone; a quote opens a quoted field only at the start of the field. A
// quote never closed is an error naming the line where it opened.
struct CsvRecord {
    int line;
    QStringList fields;
};
db::DbError parseCsv(const QString& text, QList<CsvRecord>* records);

// "FIELD=VALUE" selections of the command line as one typed condition.
db::DbError conditionFromAssignments(const db::TableDef& table, const QStringList& assignments,
                                     const db::DateFormat& dateFormat, db::Condition* out);

// Appends the rows of a CSV file whose header names the fields. A row that cannot be stored is
// reported with its line number and the reason; the rows before and after it are kept.
struct CsvLoadResult {
    int stored = 0;
    QList<QPair<int, QString>> refused;  // line number, reason
};
db::DbError loadCsvFile(db::Database& db, const QString& tableName, const QString& file,
                        const db::DateFormat& dateFormat, CsvLoadResult* result);

}  // namespace chronodex::core
