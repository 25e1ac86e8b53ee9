/*
 * Turns a clock's packet into a punch record, and the record into a data file line or an import
 * row. fromPacket() only cuts the fields out and checks nothing; dataFileLine() therefore accepts
 * damaged records and masks unsuitable bytes, while toImportRow() validates and names the reason
 * for a refusal. All fields stay raw bytes until toImportRow() converts them.
 */
#include "punchrecord.h"

#include "clockprotocol/packetcodec.h"

namespace chronodex::clock {

namespace {

// `length` bytes from the 0-based position `pos`; nothing when the packet is too short.
QByteArray cut(const QByteArray& packet, qsizetype pos, qsizetype length) {
    // An 8-byte packet puts the date at -3, where mid() would return the first three bytes as if
    // they were part of it.
    if (pos < 0)
        return QByteArray();
    return packet.mid(pos, length);
}

QByteArray token(const QByteArray& packet, int start) {
    QByteArray result;
    StrToTok(start, packet, result);
    return result;
}

// A field may hold neither a quote nor a comma, nor bytes that a text reader would take
// for a line end: such bytes of a damaged record are written as "?".
QByteArray fileField(const QByteArray& field) {
    QByteArray safe = field;
    for (char& c : safe) {
        const auto b = static_cast<unsigned char>(c);
        // Each bad byte is replaced by one character, so the field keeps its length.
        if (b < 0x20 || b > 0x7E || c == '"' || c == ',')
            c = '?';
    }
    return safe;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// A failed conversion sets `value` to 0, so the result must be checked; an empty field fails too.
bool toInt(const QByteArray& text, int& value) {
    bool ok = false;
    value = text.toInt(&ok);
    return ok;
}

}  // namespace

QString refusalText(RecordRefusal refusal) {
    switch (refusal) {
        case RecordRefusal::None:
            return QString();
        case RecordRefusal::BadDateTimeCharacters:
            return QStringLiteral("date ou heure invalide");
        case RecordRefusal::NoCalendarDate:
            return QStringLiteral("date inexistante");
        case RecordRefusal::UnknownKind:
            return QStringLiteral("type d'enregistrement inconnu");
        case RecordRefusal::BadNumber:
            return QStringLiteral("valeur numérique invalide");
    }
    return QString();
}

PunchRecord PunchRecord::fromPacket(const QByteArray& packet, int numSucc) {
    PunchRecord r;
    const qsizetype length = packet.size();
    r.kind = packet.left(1);
    r.branch = QByteArray::number(numSucc);
    // Date, time and DST digit are counted from the end because the fields before them vary in
    // length: 6 + 4 + 1 = 11 bytes. In a 30-byte packet they start at 19, 25 and 29.
    r.date = cut(packet, length - 11, 6);
    r.time = cut(packet, length - 5, 4);
    r.dst = cut(packet, length - 1, 1);
    // Defaults for kinds that carry no such fields; an empty text would fail the number check of
    // toImportRow().
    r.superCode = "0";
    r.codeVal = "0";
    if (r.kind == "@") {
        r.superId = "0";
        r.cardId = token(packet, 2);
    } else if (r.kind == "A") {
        // Each start depends on the sizes of the tokens before it. With superId "7", cardId "1234"
        // and superCode "05" the starts are 2, 4, 9 and 12; a three-byte field10 then puts codeVal
        // at 15.
        const int p1 = 2;
        r.superId = token(packet, p1);
        const int p2 = p1 + static_cast<int>(r.superId.size()) + 1;
        r.cardId = token(packet, p2);
        const int p3 = p2 + static_cast<int>(r.cardId.size()) + 1;
        r.superCode = token(packet, p3);
        const int p4 = p3 + static_cast<int>(r.superCode.size()) + 1;
        r.field10 = token(packet, p4);
        r.codeVal = token(packet, p4 + static_cast<int>(r.field10.size()));
    }
    return r;
}

QByteArray PunchRecord::dataFileLine() const {
    const QByteArray fields[] = {kind,   "001",     branch,  date,    time, dst, superId,
                                 cardId, superCode, field10, codeVal, "",   "",  ""};
    QByteArray line;
    for (const QByteArray& field : fields) {
        // Works as the test for the first field because even an empty field adds its two quotes to
        // the line.
        if (!line.isEmpty())
            line += ',';
        line += '"' + fileField(field) + '"';
    }
    return line + "\r\n";
}

// Checks character by character, not against the calendar: "030231" and month "00" pass and are
// left for importDate() to reject. What passes is all digits with an hour up to 23 and a minute up
// to 59.
bool dateTimeCharactersValid(const QByteArray& date, const QByteArray& time) {
    if (date.size() != 6 || time.size() != 4)
        return false;
    const char y1 = date[0], y2 = date[1], m1 = date[2], m2 = date[3], d1 = date[4], d2 = date[5];
    const char h1 = time[0], h2 = time[1], n1 = time[2], n2 = time[3];
    const bool year = isDigit(y1) && isDigit(y2);
    const bool month = (m1 == '0' && isDigit(m2)) || (m1 == '1' && m2 >= '0' && m2 <= '2');
    const bool day = d1 >= '0' && d1 <= '3' && isDigit(d2) && (d1 != '3' || d2 == '0' || d2 == '1');
    const bool hour = ((h1 == '0' || h1 == '1') && isDigit(h2)) || (h1 == '2' && h2 >= '0' && h2 <= '3');
    const bool minute = n1 >= '0' && n1 <= '5' && isDigit(n2);
    return year && month && day && hour && minute;
}

QDate importDate(const QByteArray& yymmdd, PollProgramKind program,
                 const chronodex::db::DateFormat& shortDate) {
    using Order = chronodex::db::DateFormat::Order;
    const QString yy = QString::fromLatin1(yymmdd.left(2));
    const QString mm = QString::fromLatin1(yymmdd.mid(2, 2));
    const QString dd = QString::fromLatin1(yymmdd.mid(4, 2));
    // The main program places every two-digit year in the 2000s, so "99" is 2099.
    if (program == PollProgramKind::MainProgram)
        return QDate(2000 + yy.toInt(), mm.toInt(), dd.toInt());
    // The poll program rebuilds the date as text in the installation's order and leaves the
    // century to parseDate(). With day first and "/" as separator, "030405" becomes "05/04/03".
    const QString sep = shortDate.separator();
    switch (shortDate.order()) {
        case Order::DayMonthYear:
            return shortDate.parseDate(QString(dd + sep + mm + sep + yy));
        case Order::MonthDayYear:
            return shortDate.parseDate(QString(mm + sep + dd + sep + yy));
        case Order::YearMonthDay:
            return shortDate.parseDate(QString(yy + sep + mm + sep + dd));
    }
    return QDate();
}

RecordRefusal PunchRecord::toImportRow(ImportRow& row, PollProgramKind program,
                                       const chronodex::db::DateFormat& shortDate) const {
    // The order of the checks decides which reason is reported when several apply. These first
    // three leave `row` untouched.
    if (!dateTimeCharactersValid(date, time))
        return RecordRefusal::BadDateTimeCharacters;
    const QDate day = importDate(date, program, shortDate);
    if (!day.isValid())
        return RecordRefusal::NoCalendarDate;
    if (kind != "@" && kind != "A")
        return RecordRefusal::UnknownKind;

    row = ImportRow();
    row.Id = QString::fromLatin1(kind);
    row.Security = 1;
    row.Date_trav = day;
    row.Punch_time = QTime(time.left(2).toInt(), time.mid(2, 2).toInt(), 0);
    // Evaluation stops at the first bad number, so after BadNumber `row` is only partly filled and
    // must not be stored. A missing card number ends here as well, since empty text is no number.
    const bool numbers = toInt(branch, row.Num_succ) && dst.size() == 1 && isDigit(dst[0]) &&
                         toInt(dst, row.DST) && toInt(superId, row.Super_id) && toInt(cardId, row.Card_id) &&
                         toInt(superCode, row.Super_code) && toInt(codeVal, row.Code_val);
    // Field10 is six characters wide in the import table.
    if (!numbers || field10.size() > 6)
        return RecordRefusal::BadNumber;
    row.Field10 = QString::fromLatin1(field10);
    return RecordRefusal::None;
}

}  // namespace chronodex::clock
