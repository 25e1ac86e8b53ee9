/*
 * Converts field values to exchange text and back, and builds on that to load CSV files and to
 * make conditions from FIELD=VALUE texts. readExchangeText is the common gate:
 * conditionFromAssignments and loadCsvFile both send their raw texts through it, so a text is
 * typed and fitted to its field in the same way for both. loadCsvFile decodes the bytes, lets
 * parseCsv split them into records, turns the header into field numbers and appends the rows
 * inside one transaction. A DbError that tests true stops the step that got it.
 */
#include "tablecsv.h"

#include <QFile>
#include <QStringDecoder>

#include "db/table.h"
#include "db/valuefit.h"

namespace chronodex::core {

QString exchangeText(const db::FieldDef& field, const db::Value& value) {
    // Tested before the type, so a blank number or Logical gives an empty text, not a "0" or
    // "false" that would be read back as a real value.
    if (value.isBlank())
        return {};
    switch (field.type) {
        case db::FieldType::Date:
            return value.toDate().toString(Qt::ISODate);
        case db::FieldType::Time:
            return db::DateFormat::formatTime(value.toDouble());
        case db::FieldType::Logical:
            return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        case db::FieldType::Number:
            // Fifteen significant digits keep 0.1 as "0.1" without its binary tail. From 1e15 on
            // the 'g' format writes an exponent: "1e+15".
            return QString::number(value.toDouble(), 'g', 15);
        case db::FieldType::Long:
        case db::FieldType::Short:
            return QString::number(value.toInt());
        case db::FieldType::Alpha:
            return value.toText();
    }
    return {};
}

db::DbError readExchangeText(const db::TableDef& table, int field, const QString& raw,
                             const db::DateFormat& dateFormat, db::Value* out) {
    const db::FieldDef& def = table.fields[field];
    // Alpha keeps its outer spaces as part of the value. For the other types a text of spaces only
    // becomes empty here and so counts as a blank.
    const QString text = def.type == db::FieldType::Alpha ? raw : raw.trimmed();
    const auto refuse = [&](const char* kind) {
        return db::DbError{db::DbError::Code::ValueDoesNotFit,
                           QStringLiteral("Value does not fit field %1 of table %2: \"%3\" is not a %4")
                               .arg(def.name, table.fileName, raw, QLatin1String(kind))};
    };
    if (text.isEmpty()) {
        *out = db::Value();
        return {};
    }
    db::Value v;
    switch (def.type) {
        case db::FieldType::Alpha:
            v = db::Value(text);
            break;
        case db::FieldType::Long:
        case db::FieldType::Short: {
            bool ok = false;
            // Long and Short share this 64-bit reading; a narrower limit of the field is left to
            // fitValue below. "12.5" is refused here already.
            const qlonglong n = text.toLongLong(&ok);
            if (!ok)
                return refuse("whole number");
            v = db::Value(std::int64_t{n});
            break;
        }
        case db::FieldType::Number: {
            bool ok = false;
            const double n = text.toDouble(&ok);
            if (!ok)
                return refuse("number");
            v = db::Value(n);
            break;
        }
        case db::FieldType::Date: {
            // ISO is tried first, so a text that is a valid ISO date never depends on the
            // installation's format.
            QDate d = QDate::fromString(text, Qt::ISODate);
            if (!d.isValid())
                d = dateFormat.parseDate(text);
            if (!d.isValid())
                return refuse("date");
            v = db::Value(d);
            break;
        }
        case db::FieldType::Time: {
            const auto t = db::DateFormat::parseTime(text);
            if (!t)
                return refuse("time");
            v = db::Value(*t);
            break;
        }
        case db::FieldType::Logical: {
            const QString l = text.toLower();
            if (l == "true" || l == "yes" || l == "oui" || l == "1" || l == "t" || l == "o" || l == "y")
                v = db::Value(true);
            else if (l == "false" || l == "no" || l == "non" || l == "0" || l == "f" || l == "n")
                v = db::Value(false);
            else
                return refuse("Logical value");
            break;
        }
    }
    // *out is written only after the value has passed, so a refusal leaves the caller's variable
    // as it was.
    if (db::DbError e = db::fitValue(table, field, v))
        return e;
    *out = v;
    return {};
}

// A text without comma, quote or line break goes out unchanged; 5" pipe becomes "5"" pipe".
QString csvField(const QString& text) {
    if (!text.contains(',') && !text.contains('"') && !text.contains('\n') && !text.contains('\r'))
        return text;
    QString quoted = text;
    quoted.replace('"', QLatin1String("\"\""));
    return '"' + quoted + '"';
}

// Reads the text once, character by character: `field` collects the current field, `current` the
// fields of the record. The line a,"b,c" gives the two fields a and b,c, because the comma inside
// the quotes is taken by the quoted branch. When an unclosed quote is reported, the records
// finished before it are already in *records.
db::DbError parseCsv(const QString& text, QList<CsvRecord>* records) {
    records->clear();
    CsvRecord current{1, {}};
    QString field;
    bool quoted = false, fieldStarted = false;
    int line = 1, quoteLine = 0;
    const auto endRecord = [&] {
        current.fields.append(field);
        // fieldStarted tells an empty line from a line holding only "": the first is dropped, the
        // second is a record with one empty field.
        const bool blankLine =
            current.fields.size() == 1 && current.fields.first().isEmpty() && !fieldStarted;
        if (!blankLine)
            records->append(current);
        field.clear();
        fieldStarted = false;
        current = CsvRecord{line, {}};
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A line ends with LF, CR LF or a CR alone.
        const bool lineEnd = c == '\n' || (c == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'));
        if (quoted) {
            // The doubled quote must be tested before the closing one, or "a""b" would end after
            // the a. The extra step of i skips the second quote of the pair.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                // A line break inside quotes stays in the field but still counts as a line. Of CR
                // LF only the LF counts, so the pair is one line.
                if (lineEnd)
                    ++line;
                field += c;
            }
        } else if (c == '"' && !fieldStarted) {
            // Only a quote that opens a field quotes it; one inside a field is a character of it.
            quoted = true;
            fieldStarted = true;
            quoteLine = line;
        } else if (c == ',') {
            current.fields.append(field);
            field.clear();
            fieldStarted = false;
        } else if (lineEnd) {
            ++line;
            endRecord();
        } else if (c != '\r') {
            // The CR of a CR LF pair reaches neither this branch nor the field; the LF after it
            // ends the record.
            field += c;
            fieldStarted = true;
        }
    }
    // A quote never closed would have swallowed every following row into one field.
    if (quoted)
        return {db::DbError::Code::BadFilter,
                QStringLiteral("the double quote opened on line %1 is never closed").arg(quoteLine)};
    // Stores a last line that has no line break. After a final line break all three tests are
    // false and no extra record appears; a text ending in "a," still gets its second, empty field.
    if (fieldStarted || !field.isEmpty() || !current.fields.isEmpty())
        endRecord();
    return {};
}

db::DbError conditionFromAssignments(const db::TableDef& table, const QStringList& assignments,
                                     const db::DateFormat& dateFormat, db::Condition* out) {
    db::Condition c;
    for (const QString& a : assignments) {
        const int eq = a.indexOf('=');
        // With no "=" the guard keeps left(-1) from returning the whole text as a field name; "=5"
        // has an empty name and is refused just below.
        const int field = eq > 0 ? table.fieldIndex(a.left(eq).trimmed()) : -1;
        if (eq <= 0)
            return {db::DbError::Code::BadFilter, QStringLiteral("\"%1\" is not FIELD=VALUE").arg(a)};
        if (field < 0)
            return {
                db::DbError::Code::UnknownField,
                QStringLiteral("Field %1 not found in table %2").arg(a.left(eq).trimmed(), table.fileName)};
        db::Value v;
        // The split is at the first "=", so in A=b=c the value is "b=c". Unlike the name, the
        // value is passed on untrimmed.
        if (db::DbError e = readExchangeText(table, field, a.mid(eq + 1), dateFormat, &v))
            return e;
        c = db::Condition::both(c, db::Condition::eq(table.fields[field].name, v));
    }
    *out = c;
    return {};
}

// The returned error covers what stops the whole load: file, CSV form, header, table or
// transaction. Faults of single rows go to result->refused, and the counts are added to what
// *result already holds.
db::DbError loadCsvFile(db::Database& db, const QString& tableName, const QString& file,
                        const db::DateFormat& dateFormat, CsvLoadResult* result) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return {db::DbError::Code::StoreFailure,
                QStringLiteral("Cannot read %1: %2").arg(file, in.errorString())};
    const QByteArray bytes = in.readAll();
    // Spreadsheets write UTF-8 or the Windows code page; a text that is no UTF-8 is read as 8-bit.
    QStringDecoder utf8(QStringDecoder::Utf8);
    // hasError() speaks of what has been decoded, so it can only be asked afterwards. A byte 0xE9
    // followed by a comma is no UTF-8, so the whole file is then read as Latin-1, where that byte
    // is "é".
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    // A byte order mark left here would become part of the first header name, and its field would
    // not be found.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QList<CsvRecord> records;
    if (db::DbError e = parseCsv(text, &records))
        return {e.code, QStringLiteral("%1: %2").arg(file, e.message)};
    if (records.isEmpty())
        return {db::DbError::Code::BadFilter, QStringLiteral("%1 has no header line").arg(file)};

    db::Table table(db, tableName);
    if (db::DbError e = table.open())
        return e;
    QList<int> columns;
    for (const QString& name : records.first().fields) {
        // `columns` holds the field number of each CSV column, so the header may name the fields
        // in any order. One unknown name ends the load before the transaction begins.
        const int f = table.fieldIndex(name.trimmed());
        if (f < 0)
            return {
                db::DbError::Code::UnknownField,
                QStringLiteral("Field %1 not found in table %2").arg(name.trimmed(), table.def().fileName)};
        columns.append(f);
    }
    db::Transaction tx(db);
    if (tx.beginError())
        return tx.beginError();
    for (int r = 1; r < records.size(); ++r) {
        const CsvRecord& record = records[r];
        // Also keeps record.fields[i] in range in the loop below, which runs over the header's
        // columns.
        if (record.fields.size() != columns.size()) {
            result->refused.append({record.line, QStringLiteral("%1 fields where the header names %2")
                                                     .arg(record.fields.size())
                                                     .arg(columns.size())});
            continue;
        }
        db::DbError error = table.append();
        // Stops at the first error, so a refused row is reported with one reason.
        for (int i = 0; !error && i < columns.size(); ++i) {
            db::Value v;
            error = readExchangeText(table.def(), columns[i], record.fields[i], dateFormat, &v);
            if (!error)
                error = table.setValue(columns[i], v);
        }
        if (!error)
            error = table.post();
        if (error) {
            // Failures of append, of a value and of post all pass through here before the next
            // row's append.
            table.cancel();
            result->refused.append({record.line, error.message});
        } else {
            ++result->stored;
        }
    }
    return tx.commit();
}

}  // namespace chronodex::core
