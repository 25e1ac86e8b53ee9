#pragma once

#include <QByteArray>
#include <QString>

#include "clockprotocol/linksettings.h"
#include "db/dateformat.h"
#include "tables/importrow.h"

namespace chronodex::clock {

// The session hands its punches to the store as Import.DB records.
using tables::ImportKey;
using tables::ImportRow;

// Why a punch record goes no further than the data files.
enum class RecordRefusal {
    None,
    BadDateTimeCharacters,  // the characters of the date or time fail the checks
    NoCalendarDate,         // the characters pass but name no date (month 00, 31 April)
    UnknownKind,            // a kind other than "@" and "A" carries no card
    BadNumber,              // a number field that is no 32-bit number, or Field10 too long
};

// The memo text of a refusal.
QString refusalText(RecordRefusal refusal);

// The fields of one punch record packet, cut as the punch data file holds them.
// Kind "@": the card number is the token at position 2. Kind "A": the supervisor's card,
// the card, the supervisor code and Field10 are four tokens each followed by one
// separator; the code value is read right after the fourth token. The last 11 bytes of
// every record are the date yymmdd, the time hhmm and the daylight-saving flag.
struct PunchRecord {
    QByteArray kind;
    QByteArray branch;
    QByteArray date;
    QByteArray time;
    QByteArray dst;
    QByteArray superId;
    QByteArray cardId;
    QByteArray superCode;
    QByteArray field10;
    QByteArray codeVal;

    static PunchRecord fromPacket(const QByteArray& packet, int numSucc);

    // The line of the punch data file: 14 quoted fields joined by commas, then CR LF.
    QByteArray dataFileLine() const;

    // Checks the record and fills the Import.DB row; the row is valid only when the
    // result is RecordRefusal::None. Date_trav as importDate() gives it.
    RecordRefusal toImportRow(ImportRow& row, PollProgramKind program = PollProgramKind::MainProgram,
                              const chronodex::db::DateFormat& shortDate = {}) const;
};

// Date_trav of a record's date yymmdd. The main program takes every year as 2000 + yy. The
// poll program reads the date as a text in the installation's short-date format, so that its
// two-digit year rule holds; the text is written in that format's own order, so that day and
// month are never swapped under a format that does not put the day first.
// Invalid when the date names no day of the calendar.
QDate importDate(const QByteArray& yymmdd, PollProgramKind program,
                 const chronodex::db::DateFormat& shortDate);

// The character checks of a date yymmdd and a time hhmm.
bool dateTimeCharactersValid(const QByteArray& date, const QByteArray& time);

}  // namespace chronodex::clock
