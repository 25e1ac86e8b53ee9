#pragma once

#include <QByteArray>
#include <QString>
#include <QStringDecoder>

#include "db/value.h"

namespace chronodex::migration {

// The field types of a Paradox table, as its header numbers them.
enum class ParadoxType : int {
    Alpha = 0x01,
    Date = 0x02,
    Short = 0x03,
    Long = 0x04,
    Currency = 0x05,
    Number = 0x06,
    Logical = 0x09,
    MemoBlob = 0x0C,
    Blob = 0x0D,
    FormattedMemo = 0x0E,
    Ole = 0x0F,
    Graphic = 0x10,
    Time = 0x14,
    Timestamp = 0x15,
    AutoInc = 0x16,
    Bcd = 0x17,
    Bytes = 0x18,
};

QString paradoxTypeName(int type);

struct ParadoxField {
    QByteArray name;  // as stored, in the table's code page
    int type = 0;
    int length = 0;  // bytes in the record
};

// Texts of a table in its code page: Windows-1252 when the header names none.
class CodePageText {
public:
    explicit CodePageText(int codePage);
    bool isValid() const { return m_decoder.isValid(); }
    int codePage() const { return m_codePage; }
    QString decode(const char* bytes, qsizetype size);

private:
    int m_codePage;
    QStringDecoder m_decoder;
};

// One field of a record read from its raw bytes. Paradox marks a blank by bytes that are all
// zero, whatever the type, so that a blank is never mistaken for 0, 00:00 or false; values
// the table cannot hold (a logical byte of another meaning, a time past midnight, a day number
// outside the calendar) are refused with the reason, never guessed.
struct DecodedValue {
    db::Value value;
    QString refusal;  // empty when the value was read
    QString raw;      // the stored value for the report when refused
};

DecodedValue decodeParadoxValue(const ParadoxField& field, const char* bytes, CodePageText& text);

}  // namespace chronodex::migration
