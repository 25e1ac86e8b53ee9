#pragma once

#include <QByteArray>
#include <QString>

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

// Texts of a table in its code page, through the C library's converters (iconv), which know
// every DOS and Windows code page the old engine wrote, the East Asian ones included. A header
// without a code page (0) that names a language driver is read in the driver's; without either,
// Windows-1252. Plain ASCII reads in any code page, so a code page without a converter refuses
// only the texts that need one.
class CodePageText {
public:
    explicit CodePageText(int codePage, const QByteArray& languageDriver = {});
    ~CodePageText();
    CodePageText(const CodePageText&) = delete;
    CodePageText& operator=(const CodePageText&) = delete;

    // Whether a converter reads this code page.
    bool isKnown() const { return m_converter != kNoConverter; }
    // The code page as the report names it: "850", "0 (pilote de langue hp8)".
    QString name() const { return m_name; }
    // False with the reason when the bytes are not text of this code page.
    bool decode(const char* bytes, qsizetype size, QString* text, QString* refusal);
    // For names: what cannot be read stays as Latin-1.
    QString decode(const char* bytes, qsizetype size);

private:
    static inline void* const kNoConverter = reinterpret_cast<void*>(-1);
    void* m_converter = kNoConverter;  // iconv_t; on Windows the code page number
    QString m_name;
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
