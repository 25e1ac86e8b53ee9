#include "datafileline.h"

#include <limits>

namespace chronodex::import {

namespace {

// Field numbers of the file, from 1.
enum FileField {
    kKind = 1,
    kSecurity,
    kBranch,
    kDate,
    kTime,
    kDst,
    kSuperId,
    kCard,
    kSuperCode,
    kField10,
    kCodeVal,
    kField12,
    kField13,
    kField14
};

const QByteArray& field(const QList<QByteArray>& fields, int number) {
    return fields[number - 1];
}

bool allDigits(const QByteArray& text, qsizetype size) {
    if (text.size() != size)
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// A decimal 32-bit integer; an empty text reads as `emptyValue` when one is allowed.
bool readInt(const QByteArray& text, int* value, bool emptyIsZero) {
    if (text.isEmpty()) {
        *value = 0;
        return emptyIsZero;
    }
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok);
    if (!ok || v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
        return false;
    *value = int(v);
    return true;
}

QString describe(int number, const char* name, const QByteArray& text) {
    return QStringLiteral("field %1 (%2): '%3' is not a valid %4")
        .arg(number)
        .arg(QLatin1String(name), QString::fromLatin1(text),
             number == kDate   ? QStringLiteral("date yymmdd")
             : number == kTime ? QStringLiteral("time hhmm")
                               : QStringLiteral("integer"));
}

// A text field of Import.DB holds at most `size` characters.
bool readText(const QByteArray& text, int size, QString* out) {
    if (text.size() > size)
        return false;
    *out = QString::fromLatin1(text);
    return true;
}

}  // namespace

bool DataFileLine::cut(QByteArrayView line, QList<QByteArray>* fields) {
    fields->clear();
    qsizetype start = 0;
    for (int k = 0; k < kFieldCount; ++k) {
        const qsizetype comma = k + 1 < kFieldCount ? line.indexOf(',', start) : line.size();
        if (comma < 0)
            return false;
        const QByteArrayView piece = line.sliced(start, comma - start);
        if (piece.size() < 2 || piece.front() != '"' || piece.back() != '"')
            return false;
        // No field holds a quote (nor a comma): the last one would otherwise swallow extra fields.
        const QByteArrayView inner = piece.sliced(1, piece.size() - 2);
        if (inner.contains('"'))
            return false;
        fields->append(inner.toByteArray());
        start = comma + 1;
    }
    return true;
}

DataFileLine::Outcome DataFileLine::convert(const QList<QByteArray>& f, ImportRow* row, QString* error) {
    if (f.size() != kFieldCount) {
        *error = QStringLiteral("the line does not hold %1 quoted fields").arg(kFieldCount);
        return Outcome::NotALine;
    }
    ImportRow r;
    // The key first: a key that cannot be read stops the import.
    if (!readInt(field(f, kBranch), &r.Num_succ, false)) {
        *error = describe(kBranch, "Num_succ", field(f, kBranch));
        return Outcome::BadKey;
    }
    const QByteArray& date = field(f, kDate);
    if (allDigits(date, 6))
        r.Date_trav = QDate(2000 + date.left(2).toInt(), date.mid(2, 2).toInt(), date.mid(4, 2).toInt());
    if (!r.Date_trav.isValid()) {
        *error = describe(kDate, "Date_trav", date);
        return Outcome::BadKey;
    }
    const QByteArray& time = field(f, kTime);
    if (allDigits(time, 4))
        r.Punch_time = QTime(time.left(2).toInt(), time.mid(2, 2).toInt(), 0);
    if (!r.Punch_time.isValid()) {
        *error = describe(kTime, "Punch_time", time);
        return Outcome::BadKey;
    }
    if (!readInt(field(f, kCard), &r.Card_id, false)) {
        *error = describe(kCard, "Card_id", field(f, kCard));
        return Outcome::BadKey;
    }
    if (!readInt(field(f, kCodeVal), &r.Code_val, true)) {
        *error = describe(kCodeVal, "Code_val", field(f, kCodeVal));
        return Outcome::BadKey;
    }

    const bool others =
        readText(field(f, kKind), 1, &r.Id) && readInt(field(f, kSecurity), &r.Security, false) &&
        readInt(field(f, kDst), &r.DST, false) && readInt(field(f, kSuperId), &r.Super_id, true) &&
        readInt(field(f, kSuperCode), &r.Super_code, true) && readText(field(f, kField10), 6, &r.Field10) &&
        readText(field(f, kField12), 3, &r.Field12) && readText(field(f, kField13), 1, &r.Field13) &&
        readText(field(f, kField14), 1, &r.Field14);
    if (!others) {
        *error = QStringLiteral("a field outside the key cannot be converted");
        return Outcome::BadNonKey;
    }
    *row = r;
    return Outcome::Row;
}

QByteArray DataFileLine::rejectLine(const QList<QByteArray>& f, QChar dateSeparator) {
    const QByteArray& date = field(f, kDate);
    const QByteArray& time = field(f, kTime);
    const char sep = dateSeparator.toLatin1();
    const QByteArray dateText = date.mid(4, 2) + sep + date.mid(2, 2) + sep + date.left(2);
    const QByteArray timeText = time.left(2) + ':' + time.mid(2, 2) + ":00";
    const QByteArray code = field(f, kCodeVal).isEmpty() ? QByteArray("0") : field(f, kCodeVal);
    return field(f, kBranch) + "  " + field(f, kCard) + "  " + dateText + "  " + timeText + "  " + code;
}

QString DataFileLine::previewText(const QList<QByteArray>& f) {
    if (f.size() != kFieldCount)
        return QString();
    const QByteArray& date = field(f, kDate);
    const QByteArray& time = field(f, kTime);
    return QString::fromLatin1(date.mid(4, 2) + '/' + date.mid(2, 2) + '/' + date.left(2) + " @ " +
                               time.left(2) + ':' + time.mid(2, 2));
}

}  // namespace chronodex::import
