/*
 * Converts table values to and from exchange text, and loads CSV files into a table. The parser is
 * a state machine fed one character at a time, so a file can arrive in blocks cut anywhere;
 * finish() must follow the last feed() to settle what is still pending. The loader takes the first
 * record as the header, turns each later one into a table row through the same text conversion
 * that the command-line conditions use, and runs inside one transaction. A row that does not fit
 * is listed and skipped, while an unreadable or malformed file undoes the whole load.
 */
#include "tablecsv.h"

#include <QFile>
#include <QStringDecoder>

#include "db/enginemessages.h"
#include "db/inputfile.h"
#include "db/table.h"
#include "db/valuefit.h"

namespace chronodex::core {

// Writes a form independent of the installation's date format, which readExchangeText() accepts
// again: a date comes out as 2024-03-05 and a logical value as true or false. Blank gives empty
// text, which reads back as blank.
QString exchangeText(const db::FieldDef& field, const db::Value& value) {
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
            // Fifteen significant digits keep 0.1 as "0.1"; seventeen would expose the binary
            // remainder, 0.10000000000000001.
            return QString::number(value.toDouble(), 'g', 15);
        case db::FieldType::Long:
        case db::FieldType::Short:
            return QString::number(value.toInt());
        case db::FieldType::Alpha:
            return value.toText();
    }
    return {};
}

// Converts by the field's type, then checks the fit. *out is assigned only on success, so a
// refused text leaves the caller's value as it was.
db::DbError readExchangeText(const db::TableDef& table, int field, const QString& raw,
                             const db::DateFormat& dateFormat, db::Value* out) {
    const db::FieldDef& def = table.fields[field];
    // Spaces belong to the content of an Alpha field but are padding elsewhere: " 12 " reads as 12
    // in a Long field.
    const QString text = def.type == db::FieldType::Alpha ? raw : raw.trimmed();
    const auto refuse = [&](const QString& kind) {
        return db::DbError{
            db::DbError::Code::ValueDoesNotFit,
            db::messages::valueDoesNotFit(def.name, table.fileName,
                                          QStringLiteral("« %1 » n'est pas %2").arg(raw, kind))};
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
            // The whole text must be an integer, so "12.5" is refused rather than cut to 12.
            const qlonglong n = text.toLongLong(&ok);
            if (!ok)
                return refuse(QStringLiteral("un nombre entier"));
            v = db::Value(std::int64_t{n});
            break;
        }
        case db::FieldType::Number: {
            bool ok = false;
            const double n = text.toDouble(&ok);
            if (!ok)
                return refuse(QStringLiteral("un nombre"));
            v = db::Value(n);
            break;
        }
        case db::FieldType::Date: {
            // ISO is tried first, so the installation's own format only decides texts that are not
            // ISO dates.
            QDate d = QDate::fromString(text, Qt::ISODate);
            if (!d.isValid())
                d = dateFormat.parseDate(text);
            if (!d.isValid())
                return refuse(QStringLiteral("une date"));
            v = db::Value(d);
            break;
        }
        case db::FieldType::Time: {
            const auto t = db::DateFormat::parseTime(text);
            if (!t)
                return refuse(QStringLiteral("une heure"));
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
                return refuse(QStringLiteral("une valeur logique"));
            break;
        }
    }
    if (db::DbError e = db::fitValue(table, field, v))
        return e;
    *out = v;
    return {};
}

// Quotes a field only when it holds a comma, a quote or a line break, doubling inner quotes: a"b
// becomes "a""b".
QString csvField(const QString& text) {
    if (!text.contains(',') && !text.contains('"') && !text.contains('\n') && !text.contains('\r'))
        return text;
    QString quoted = text;
    quoted.replace('"', QLatin1String("\"\""));
    return '"' + quoted + '"';
}

db::DbError parseCsv(const QString& text, QList<CsvRecord>* records) {
    records->clear();
    // No record can be longer than the text itself, so this limit is never reached here.
    CsvParser parser(QStringLiteral("le texte CSV"), text.size() + 1);
    if (db::DbError e = parser.feed(text, records))
        return e;
    return parser.finish(records);
}

CsvParser::CsvParser(QString source, qsizetype maxRecord)
    : m_source(std::move(source)), m_maxRecord(maxRecord) {}

// Closes the current field and record, and starts the next one at m_line. Callers that have seen a
// line end must therefore raise m_line first, or the next record would carry the wrong line
// number.
void CsvParser::endRecord(QList<CsvRecord>* records) {
    m_current.fields.append(m_field);
    // An empty line yields one field that was never started and is dropped. A line holding just ""
    // has m_fieldStarted set and stays a record with one empty field.
    const bool blankLine =
        m_current.fields.size() == 1 && m_current.fields.first().isEmpty() && !m_fieldStarted;
    if (!blankLine)
        records->append(m_current);
    m_field.clear();
    m_fieldStarted = false;
    m_recordSize = 0;
    m_current = CsvRecord{m_line, {}};
}

void CsvParser::step(QChar c, QList<CsvRecord>* records) {
    // What a CR or a quote meant depends on the character after it.
    if (m_pendingCr) {
        // For CR LF only the flag is cleared here; the LF then goes through the code below, so the
        // pair counts as one line end.
        m_pendingCr = false;
        if (m_quoted) {
            if (c != '\n')
                ++m_line;  // a CR alone ends a line inside the quoted field
        } else if (c != '\n') {
            ++m_line;  // a CR alone ends the record
            endRecord(records);
        }
    }
    // The character before was a quote inside a quoted field. A second quote makes the pair one
    // literal quote; anything else means that the field was closed, and the character is then
    // handled as unquoted.
    if (m_pendingQuote) {
        m_pendingQuote = false;
        if (c == '"') {
            m_field += '"';
            return;
        }
        m_quoted = false;
    }
    if (m_quoted) {
        if (c == '"') {
            m_pendingQuote = true;
            return;
        }
        if (c == '\n')
            ++m_line;
        else if (c == '\r')
            m_pendingCr = true;
        m_field += c;
    } else if (c == '"' && !m_fieldStarted) {
        // Only a quote that opens a field quotes it; one inside a field is a character of it.
        m_quoted = true;
        // Set although no character has been added yet, so that a later quote in the same field is
        // literal and an empty quoted field counts as present.
        m_fieldStarted = true;
        m_quoteLine = m_line;
    } else if (c == ',') {
        m_current.fields.append(m_field);
        m_field.clear();
        m_fieldStarted = false;
    } else if (c == '\n') {
        ++m_line;
        endRecord(records);
    } else if (c == '\r') {
        m_pendingCr = true;
    } else {
        m_field += c;
        m_fieldStarted = true;
    }
}

db::DbError CsvParser::feed(QStringView text, QList<CsvRecord>* records) {
    for (const QChar c : text) {
        // Counts raw characters, quotes and separators included, since the last record ended. This
        // bounds how much a single record can accumulate, for instance after a quote that is never
        // closed.
        if (++m_recordSize > m_maxRecord)
            return {db::DbError::Code::BadFilter,
                    db::messages::lineTooLong(m_source, m_current.line, m_maxRecord)};
        step(c, records);
    }
    return {};
}

db::DbError CsvParser::finish(QList<CsvRecord>* records) {
    // At the end of the text no second quote can follow, so the pending one closed the field.
    if (m_pendingQuote) {
        m_pendingQuote = false;
        m_quoted = false;
    }
    if (m_pendingCr) {
        m_pendingCr = false;
        ++m_line;
        if (!m_quoted)
            endRecord(records);
    }
    // A quote never closed would have swallowed every following row into one field.
    if (m_quoted)
        return {db::DbError::Code::BadFilter,
                QStringLiteral("le guillemet ouvert à la ligne %1 n'est jamais fermé").arg(m_quoteLine)};
    // Takes in a last line without a line end. "a," also arrives here with one finished field and
    // becomes two fields, the second empty.
    if (m_fieldStarted || !m_field.isEmpty() || !m_current.fields.isEmpty())
        endRecord(records);
    return {};
}

// Parses each assignment in turn and joins the comparisons into one condition. The first bad
// assignment ends the work, and *out is written only when none failed.
db::DbError conditionFromAssignments(const db::TableDef& table, const QStringList& assignments,
                                     const db::DateFormat& dateFormat, db::Condition* out) {
    db::Condition c;
    for (const QString& a : assignments) {
        // The split is at the first equals sign, so "Name=a=b" compares Name with "a=b". A sign at
        // position 0 leaves no field name and is refused.
        const int eq = a.indexOf('=');
        const int field = eq > 0 ? table.fieldIndex(a.left(eq).trimmed()) : -1;
        if (eq <= 0)
            return {db::DbError::Code::BadFilter,
                    QStringLiteral("« %1 » n'est pas de la forme CHAMP=VALEUR").arg(a)};
        if (field < 0)
            return {db::DbError::Code::UnknownField,
                    db::messages::unknownField(a.left(eq).trimmed(), table.fileName)};
        db::Value v;
        if (db::DbError e = readExchangeText(table, field, a.mid(eq + 1), dateFormat, &v))
            return e;
        c = db::Condition::both(c, db::Condition::eq(table.fields[field].name, v));
    }
    *out = c;
    return {};
}

namespace {

constexpr qint64 kReadBlock = 1 << 16;

// Spreadsheets write UTF-8 or the Windows code page: a file that is not UTF-8 throughout is read
// as 8-bit. Read once through, a block at a time, before the rows are read.
bool holdsUtf8(QFile& in, bool* readFailed) {
    // The decoder carries its state from block to block, so a character cut by a block boundary is
    // not taken for an error.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QByteArray block(kReadBlock, Qt::Uninitialized);
    qint64 got = 0;
    while ((got = in.read(block.data(), kReadBlock)) > 0) {
        (void)utf8.decode(QByteArrayView(block.constData(), got));
        if (utf8.hasError())
            break;
    }
    *readFailed = got < 0;
    return !utf8.hasError();
}

}  // namespace

// Returns success even when rows were refused: callers must look at result->refused as well. Rows
// are stored as they are parsed, so the file is never held in memory whole.
db::DbError loadCsvFile(db::Database& db, const QString& tableName, const QString& file,
                        const db::DateFormat& dateFormat, CsvLoadResult* result) {
    QFile in;
    if (db::DbError e = db::openInputFile(file, &in))
        return e;
    const db::DbError unreadable{db::DbError::Code::StoreFailure,
                                 db::messages::cannotReadInput(file, in.errorString())};
    bool readFailed = false;
    const bool utf8Text = holdsUtf8(in, &readFailed);
    // The encoding check has moved the read position, so the rows must start again from the
    // beginning.
    if (readFailed || !in.seek(0))
        return unreadable;

    db::Table table(db, tableName);
    if (db::DbError e = table.open())
        return e;
    db::Transaction tx(db);
    if (tx.beginError())
        return tx.beginError();
    // Nothing is kept of a file that cannot be read to its end: the rows stored so far go with
    // the transaction.
    const auto stop = [result](db::DbError e) {
        result->stored = 0;
        result->refused.clear();
        return e;
    };
    // Table field index for each file column, filled from the header, so the file may order its
    // columns differently from the table.
    QList<int> columns;
    bool header = true;
    const auto store = [&](const CsvRecord& record) -> db::DbError {
        if (header) {
            header = false;
            for (const QString& name : record.fields) {
                const int f = table.fieldIndex(name.trimmed());
                if (f < 0)
                    return {db::DbError::Code::UnknownField,
                            db::messages::unknownField(name.trimmed(), table.def().fileName)};
                columns.append(f);
            }
            return {};
        }
        // Without equal counts the values could not be matched to their columns; the row is
        // refused and the load goes on.
        if (record.fields.size() != columns.size()) {
            result->refused.append({record.line, QStringLiteral("%1 champs alors que l'en-tête en nomme %2")
                                                     .arg(record.fields.size())
                                                     .arg(columns.size())});
            return {};
        }
        db::DbError error = table.append();
        for (int i = 0; !error && i < columns.size(); ++i) {
            db::Value v;
            error = readExchangeText(table.def(), columns[i], record.fields[i], dateFormat, &v);
            if (!error)
                error = table.setValue(columns[i], v);
        }
        if (!error)
            error = table.post();
        // Conversion, setValue() and post() errors all end here; cancel() drops the row begun, so
        // that the next append() starts afresh.
        if (error) {
            table.cancel();
            result->refused.append({record.line, error.message});
        } else {
            ++result->stored;
        }
        return {};
    };

    CsvParser parser(file);
    QStringDecoder utf8(QStringDecoder::Utf8);
    QByteArray block(kReadBlock, Qt::Uninitialized);
    QList<CsvRecord> records;
    bool first = true;
    for (;;) {
        const qint64 got = in.read(block.data(), kReadBlock);
        if (got < 0)
            return stop(unreadable);
        db::DbError e;
        // End of file: finish() may still deliver a last record, which is why the loop is left
        // only after the records below have been stored.
        if (got == 0) {
            e = parser.finish(&records);
        } else {
            const QByteArrayView bytes(block.constData(), got);
            QString text = utf8Text ? utf8.decode(bytes) : QString::fromLatin1(bytes);
            if (first && text.startsWith(QChar(0xFEFF)))
                text.remove(0, 1);
            first = false;
            e = parser.feed(text, &records);
        }
        // Puts the file name before a parser message that lacks it, such as the one for an
        // unclosed quote.
        if (e)
            return stop(e.code == db::DbError::Code::BadFilter && !e.message.startsWith(file)
                            ? db::DbError{e.code, QStringLiteral("%1 : %2").arg(file, e.message)}
                            : e);
        for (const CsvRecord& record : std::as_const(records))
            if (db::DbError s = store(record))
                return stop(s);
        records.clear();
        if (got == 0)
            break;
    }
    // Still set when no record came at all, as with an empty file or one of blank lines.
    if (header)
        return stop(
            {db::DbError::Code::BadFilter, QStringLiteral("%1 n'a pas de ligne d'en-tête").arg(file)});
    if (db::DbError e = tx.commit())
        return stop(e);
    return {};
}

}  // namespace chronodex::core
