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

// The same, fed a piece at a time, so that a file is read in bounded memory. A record is at most
// kMaxCsvRecord characters, far more than the fullest row of any table of the catalogue: a longer
// one (a file that is no CSV file, a quote never closed in a large file) is refused as soon as it
// passes the limit, naming `source` and the line where it starts.
class CsvParser {
public:
    static constexpr qsizetype kMaxCsvRecord = 64 * 1024;

    explicit CsvParser(QString source, qsizetype maxRecord = kMaxCsvRecord);
    // Complete records are appended to `records`.
    db::DbError feed(QStringView text, QList<CsvRecord>* records);
    // The end of the text: the last record, or the error of a quote never closed.
    db::DbError finish(QList<CsvRecord>* records);

private:
    void step(QChar c, QList<CsvRecord>* records);
    void endRecord(QList<CsvRecord>* records);

    QString m_source;
    qsizetype m_maxRecord;
    CsvRecord m_current{1, {}};
    QString m_field;
    qsizetype m_recordSize = 0;
    bool m_quoted = false;
    bool m_fieldStarted = false;
    bool m_pendingCr = false;     // a CR outside quotes: alone, or the first of CR LF
    bool m_pendingQuote = false;  // a quote inside quotes: its end, or the first of ""
    int m_line = 1;
    int m_quoteLine = 0;
};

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
