/*
 * Takes a punch line apart and turns it into a database row, a reject line or a preview text.
 * cut() copies nothing: its fields point into the line, whose bytes must outlive them. The other
 * functions pick fields by FileField number, and cutProblem() repeats the walk of cut() only to
 * word a refusal. convert() reads the key fields before the others, because a bad key and a bad
 * other field have different outcomes.
 */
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

// Numbers count from 1 and the array from 0, so kKind reads fields[0]. Nothing checks the range:
// `number` must be 1 to 14.
QByteArrayView field(const DataFileLine::Fields& fields, int number) {
    return fields[number - 1];
}

// The value of `size` decimal digits, or -1 when the text is not exactly that.
int digitsValue(QByteArrayView text, qsizetype size) {
    if (text.size() != size)
        return -1;
    // There is no overflow check: callers pass at most nine digits, and 999999999 fits in an int.
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// A decimal 32-bit integer; an empty text reads as 0 when `emptyIsZero`.
bool readInt(QByteArrayView text, int* value, bool emptyIsZero) {
    if (text.isEmpty()) {
        *value = 0;
        return emptyIsZero;
    }
    // Clocks write plain digits; anything else (a sign, spaces) goes the general way.
    if (text.size() <= 9) {
        const int v = digitsValue(text, text.size());
        if (v >= 0) {
            *value = v;
            return true;
        }
    }
    // Parsed in 64 bits so that a value outside 32 bits is refused, not wrapped: 2147483647
    // passes, 2147483648 does not.
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok);
    if (!ok || v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
        return false;
    *value = int(v);
    return true;
}

QString describe(int number, const char* name, QByteArrayView text) {
    // The last three texts go in with one arg() call, so a "%4" inside the file's own text is not
    // taken for a placeholder.
    return QStringLiteral("champ %1 (%2) : « %3 » n'est pas %4")
        .arg(number)
        .arg(QLatin1String(name), QString::fromLatin1(text),
             number == kDate   ? QStringLiteral("une date aammjj valide")
             : number == kTime ? QStringLiteral("une heure hhmm valide")
                               : QStringLiteral("un nombre entier valide"));
}

// A text field of Import.DB holds at most `size` characters, and no control character.
bool readText(QByteArrayView text, int size, QString* out) {
    // The row is reused, so an empty field must clear the text the previous line left there.
    if (text.isEmpty()) {  // most text fields of a line
        if (!out->isNull())
            *out = QString();
        return true;
    }
    // Each byte is one Latin-1 character, so the byte count is the character count.
    if (text.size() > size)
        return false;
    // Without the cast, accented letters would be negative where char is signed and would count as
    // control characters.
    for (char c : text)
        if (uchar(c) < 0x20 || c == 0x7f)
            return false;
    // The record kind is one of two letters: sharing their texts saves an allocation a line.
    static const QString kPunch = QStringLiteral("@"), kTransaction = QStringLiteral("A");
    if (text.size() == 1 && text.front() == '@')
        *out = kPunch;
    else if (text.size() == 1 && text.front() == 'A')
        *out = kTransaction;
    else
        *out = QString::fromLatin1(text);
    return true;
}

}  // namespace

bool DataFileLine::cut(QByteArrayView line, Fields* fields) {
    // "text","text",...,"text": no field holds a quote or a comma.
    const char* p = line.data();
    const char* const end = p + line.size();
    for (int k = 0; k < kFieldCount; ++k) {
        if (p == end || *p != '"')
            return false;
        const char* const inner = ++p;
        // Stopping at a comma too makes "a,b" fail the quote check below instead of passing as one
        // field.
        while (p != end && *p != '"' && *p != ',')
            ++p;
        if (p == end || *p != '"')
            return false;
        (*fields)[k] = QByteArrayView(inner, p - inner);
        ++p;
        // The comma is consumed here, except after the last field, where none is expected.
        if (k + 1 < kFieldCount && (p == end || *p++ != ','))
            return false;
    }
    // Anything after the 14th closing quote, even a space, refuses the line.
    return p == end;
}

QString DataFileLine::cutProblem(QByteArrayView line) {
    // Walks the line as cut() does, stopping where it stops.
    qsizetype p = 0;
    int k = 1;
    for (;; ++k) {
        // An empty line ends here with field 1; a line ending in a comma after field 2 ends here
        // with field 3.
        if (p == line.size() || line[p] != '"')
            return QStringLiteral("le champ %1 ne commence pas par un guillemet").arg(k);
        ++p;
        while (p < line.size() && line[p] != '"' && line[p] != ',')
            ++p;
        if (p == line.size())
            return QStringLiteral("le champ %1 n'a pas de guillemet fermant").arg(k);
        if (line[p] == ',')
            return QStringLiteral("le champ %1 contient une virgule").arg(k);
        ++p;
        if (p == line.size())
            break;
        // Any character but a comma after a closing quote means that the quote was inside the
        // field, as in "ab"c".
        if (line[p] != ',')
            return QStringLiteral("le champ %1 contient un guillemet").arg(k);
        // A comma after field 14 is enough to report too many fields, whatever follows it.
        if (k == kFieldCount)
            return QStringLiteral("elle a plus de %1 champs").arg(kFieldCount);
        ++p;
    }
    // `k` is the number of the last closed field, so "a","b" reports 2 fields.
    if (k < kFieldCount)
        return QStringLiteral("elle a %1 champs au lieu des %2 d'une ligne de poinçons")
            .arg(k)
            .arg(kFieldCount);
    return {};
}

DataFileLine::Outcome DataFileLine::convert(const Fields& f, tables::ImportRow* row, QString* error) {
    // Filled in place: a million lines reuse one row and its strings.
    tables::ImportRow& r = *row;
    // Cleared first: a malformed date or time is not assigned below, and the previous line's value
    // would otherwise pass isValid().
    r.Date_trav = QDate();
    r.Punch_time = QTime();
    // The key first: a key that cannot be read stops the import.
    if (!readInt(field(f, kBranch), &r.Num_succ, false)) {
        *error = describe(kBranch, "Num_succ", field(f, kBranch));
        return Outcome::BadKey;
    }
    const QByteArrayView date = field(f, kDate);
    // The digit check also guarantees the length that first() and sliced() need. 240229 gives 29
    // February 2024; 230229 has six digits but gives an invalid date, refused below.
    if (digitsValue(date, 6) >= 0)
        r.Date_trav = QDate(2000 + digitsValue(date.first(2), 2), digitsValue(date.sliced(2, 2), 2),
                            digitsValue(date.sliced(4, 2), 2));
    if (!r.Date_trav.isValid()) {
        *error = describe(kDate, "Date_trav", date);
        return Outcome::BadKey;
    }
    const QByteArrayView time = field(f, kTime);
    // 0730 gives 07:30:00; 2400 passes the digit check but is no valid QTime.
    if (digitsValue(time, 4) >= 0)
        r.Punch_time = QTime(digitsValue(time.first(2), 2), digitsValue(time.sliced(2, 2), 2), 0);
    if (!r.Punch_time.isValid()) {
        *error = describe(kTime, "Punch_time", time);
        return Outcome::BadKey;
    }
    if (!readInt(field(f, kCard), &r.Card_id, false)) {
        *error = describe(kCard, "Card_id", field(f, kCard));
        return Outcome::BadKey;
    }
    // An empty code counts as 0, yet an unreadable one stops the import, since the code is part of
    // the key.
    if (!readInt(field(f, kCodeVal), &r.Code_val, true)) {
        *error = describe(kCodeVal, "Code_val", field(f, kCodeVal));
        return Outcome::BadKey;
    }

    // The chain stops at the first field that fails, so the later members keep the values of an
    // earlier line.
    const bool others =
        readText(field(f, kKind), 1, &r.Id) && readInt(field(f, kSecurity), &r.Security, false) &&
        readInt(field(f, kDst), &r.DST, false) && readInt(field(f, kSuperId), &r.Super_id, true) &&
        readInt(field(f, kSuperCode), &r.Super_code, true) && readText(field(f, kField10), 6, &r.Field10) &&
        readText(field(f, kField12), 3, &r.Field12) && readText(field(f, kField13), 1, &r.Field13) &&
        readText(field(f, kField14), 1, &r.Field14);
    if (!others) {
        *error = QStringLiteral("un champ hors de la clé ne peut pas être converti");
        return Outcome::BadNonKey;
    }
    return Outcome::Row;
}

// Built from the file's own texts, not from the converted row, so leading zeros stay: card 0042 is
// written as 0042.
QByteArray DataFileLine::rejectLine(const Fields& f, QChar dateSeparator) {
    const QByteArray date = field(f, kDate).toByteArray();
    const QByteArray time = field(f, kTime).toByteArray();
    // toLatin1() gives 0 for a character outside Latin-1; ImportDataFile::setDateSeparator()
    // replaces such separators with '-'.
    const char sep = dateSeparator.toLatin1();
    // With '-', 240315 becomes 15-03-24.
    const QByteArray dateText = date.mid(4, 2) + sep + date.mid(2, 2) + sep + date.left(2);
    const QByteArray timeText = time.left(2) + ':' + time.mid(2, 2) + ":00";
    // Written as the 0 that convert() stores for an empty code.
    const QByteArray code = field(f, kCodeVal).isEmpty() ? QByteArray("0") : field(f, kCodeVal).toByteArray();
    return field(f, kBranch).toByteArray() + "  " + field(f, kCard).toByteArray() + "  " + dateText + "  " +
           timeText + "  " + code;
}

QString DataFileLine::previewText(const Fields& f) {
    const QByteArray date = field(f, kDate).toByteArray();
    const QByteArray time = field(f, kTime).toByteArray();
    // Nothing is validated here: mid() and left() cut short texts without failing. 240315 and 0730
    // give "15/03/24 @ 07:30".
    return QString::fromLatin1(date.mid(4, 2) + '/' + date.mid(2, 2) + '/' + date.left(2) + " @ " +
                               time.left(2) + ':' + time.mid(2, 2));
}

}  // namespace chronodex::import
