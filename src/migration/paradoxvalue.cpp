/*
 * Turns the raw bytes of one Paradox field into a value, a blank, or a refusal that carries its
 * reason and the stored bytes or number. decodeParadoxValue tests for a blank first, then chooses
 * by field type: integers, dates and times go through signFlipped, floating-point fields through
 * storedDouble, texts through a CodePageText. That object picks its converter once, at
 * construction, from the header's code page or language driver, and uses it for every text it is
 * given. The converter is an iconv descriptor or, on Windows, a code page number; -1 means "none"
 * for both.
 */
#include "paradoxvalue.h"

#ifdef _WIN32
// Windows has no iconv: its own converter takes the code page's number.
#include <windows.h>
#else
#include <iconv.h>
#endif
#include <QDate>
#include <cmath>
#include <cstring>

#include "migrationmessages.h"

namespace chronodex::migration {

namespace {

// Paradox keeps integers big-endian with the sign bit flipped, so that their bytes sort as
// their values do.
std::int64_t signFlipped(const unsigned char* p, int size) {
    // The callers pass 2 or 4. The size must stay below 8, because twice the sign bit has to fit
    // in a signed 64-bit integer.
    std::uint64_t v = 0;
    for (int i = 0; i < size; ++i)
        v = (v << 8) | p[i];
    const std::uint64_t sign = std::uint64_t(1) << (size * 8 - 1);
    // With the stored sign bit set, clearing it gives the value: 0x8005 is 5. With it clear, the
    // flip sets it and the full range comes off: 0x7FFF becomes 0xFFFF, and 65535 - 65536 is -1.
    return std::int64_t(v ^ sign) - ((v & sign) ? 0 : std::int64_t(sign) * 2);
}

// Doubles likewise: a positive value has its sign bit set, a negative one every bit inverted.
double storedDouble(const unsigned char* p) {
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v = (v << 8) | p[i];
    // 1.0 is stored as BF F0 00... and loses its top bit to become 3FF0...; -1.0 is stored as 40
    // 0F FF... and inverts to BFF0....
    if (v & (std::uint64_t(1) << 63))
        v &= ~(std::uint64_t(1) << 63);
    else
        v = ~v;
    double d;
    // Copying the bits keeps to the aliasing rules, which a pointer cast to double would break.
    std::memcpy(&d, &v, sizeof d);
    return d;
}

bool allZero(const char* bytes, int size) {
    // A size of zero makes no turn and counts as all zero, so a field without length reads as
    // blank.
    for (int i = 0; i < size; ++i)
        if (bytes[i] != 0)
            return false;
    return true;
}

// Day 1 is 1 January of year 1; the Julian day of day 0.
constexpr qint64 kJulianDayOfDayZero = 1721425;
// Serves both as the limit a time of day must stay under and as the divisor that makes it a
// fraction of a day.
constexpr std::int64_t kMillisecondsPerDay = 86400000;

}  // namespace

// Names the type in the refusal of a field that cannot be read. Several types share "Memo" or
// "Binary", so a name cannot be turned back into a type number.
QString paradoxTypeName(int type) {
    // A number without a case passes through the switch and is named in hex: type 7 gives "0x07".
    switch (ParadoxType(type)) {
        case ParadoxType::Alpha:
            return QStringLiteral("Alpha");
        case ParadoxType::Date:
            return QStringLiteral("Date");
        case ParadoxType::Short:
            return QStringLiteral("Short");
        case ParadoxType::Long:
            return QStringLiteral("Long");
        case ParadoxType::Currency:
            return QStringLiteral("Money");
        case ParadoxType::Number:
            return QStringLiteral("Number");
        case ParadoxType::Logical:
            return QStringLiteral("Logical");
        case ParadoxType::MemoBlob:
        case ParadoxType::FormattedMemo:
            return QStringLiteral("Memo");
        case ParadoxType::Blob:
        case ParadoxType::Ole:
        case ParadoxType::Graphic:
        case ParadoxType::Bytes:
            return QStringLiteral("Binary");
        case ParadoxType::Time:
            return QStringLiteral("Time");
        case ParadoxType::Timestamp:
            return QStringLiteral("Timestamp");
        case ParadoxType::AutoInc:
            return QStringLiteral("Autoincrement");
        case ParadoxType::Bcd:
            return QStringLiteral("BCD");
    }
    return QStringLiteral("0x%1").arg(type, 2, 16, QLatin1Char('0'));
}

namespace {

// Language drivers of the old engine and the code page their tables are written in.
struct LanguageDriver {
    // Must be in lower case, since driverConverter lowers the header's name before comparing.
    const char* name;
    // A name iconv_open accepts; on Windows openConverter takes the code page number out of it.
    const char* converter;
};

constexpr LanguageDriver kLanguageDrivers[] = {
    {"ascii", "CP437"},        {"intl", "CP437"},       {"swedfin", "CP437"},   {"intl850", "CP850"},
    {"nordan", "CP865"},       {"nordan40", "CP865"},   {"nordan4", "CP865"},   {"czech", "CP852"},
    {"hun852dc", "CP852"},     {"polish", "CP852"},     {"slovene", "CP852"},   {"turk", "CP857"},
    {"hebrew", "CP862"},       {"cyrr", "CP866"},       {"thai", "CP874"},      {"japan", "CP932"},
    {"chinese", "CP936"},      {"korean", "CP949"},     {"taiwan", "CP950"},    {"hp8", "HP-ROMAN8"},
    {"hproman8", "HP-ROMAN8"}, {"roman8", "HP-ROMAN8"}, {"ansiintl", "CP1252"}, {"ansii850", "CP1252"},
    {"ansinor4", "CP1252"},    {"ansiswfn", "CP1252"},  {"ansispan", "CP1252"},
};

const char* driverConverter(const QByteArray& driver) {
    // The header's case and outer blanks do not count: "ANSIINTL " finds "ansiintl".
    const QByteArray key = driver.trimmed().toLower();
    for (const LanguageDriver& d : kLanguageDrivers)
        if (key == d.name)
            return d.converter;
    return nullptr;
}

#ifdef _WIN32
// The converter of a name "CP850", "IBM850" or "WINDOWS-1252" is its code page's number.
void* openConverter(const QByteArray& name) {
    // A name with none of these prefixes, such as "HP-ROMAN8", has no number to take and ends as
    // "no converter"; its ASCII texts still read.
    for (const char* prefix : {"CP", "IBM", "WINDOWS-"}) {
        if (!name.startsWith(prefix))
            continue;
        bool numeric = false;
        const uint codePage = name.mid(qsizetype(qstrlen(prefix))).toUInt(&numeric);
        if (numeric && IsValidCodePage(codePage))
            return reinterpret_cast<void*>(quintptr(codePage));
    }
    return reinterpret_cast<void*>(-1);  // no converter, as iconv_open says it
}
#else
void* openConverter(const QByteArray& name) {
    // Naming the byte order keeps a byte order mark out of the output, which goes straight into a
    // QString's buffer. On failure iconv_open gives -1, the value isKnown() tests for.
    return reinterpret_cast<void*>(iconv_open("UTF-16LE", name.constData()));
}
#endif

bool isAscii(const char* bytes, qsizetype size) {
    // The cast matters where char is signed: byte 0xE9 would be negative there and pass for ASCII.
    for (qsizetype i = 0; i < size; ++i)
        if (static_cast<unsigned char>(bytes[i]) >= 0x80)
            return false;
    return true;
}

QString driverName(const QByteArray& driver) {
    return QStringLiteral("0 (pilote de langue %1)").arg(QString::fromLatin1(driver.trimmed()));
}

}  // namespace

CodePageText::CodePageText(int codePage, const QByteArray& languageDriver) {
    // A code page in the header wins and the language driver is then ignored. The name is set
    // before any converter is tried, so a refusal can quote it even when none opens.
    if (codePage > 0) {
        m_name = QString::number(codePage);
        // Converter libraries differ in the names they know, so 850 is tried as "CP850", "IBM850"
        // and "WINDOWS-850" until one opens.
        for (const char* form : {"CP%1", "IBM%1", "WINDOWS-%1"}) {
            m_converter = openConverter(QString::fromLatin1(form).arg(codePage).toLatin1());
            if (isKnown())
                break;
        }
        return;
    }
    if (languageDriver.trimmed().isEmpty()) {
        // Neither a code page nor a driver: the engine's own, Windows-1252.
        m_name = QStringLiteral("1252");
        m_converter = openConverter("CP1252");
        return;
    }
    // A driver not in the list above leaves the code page unknown: a guess could turn every
    // accented letter into another.
    m_name = driverName(languageDriver);
    // Without a match m_converter keeps kNoConverter, and decode() refuses the texts that are not
    // ASCII.
    if (const char* converter = driverConverter(languageDriver))
        m_converter = openConverter(converter);
}

CodePageText::~CodePageText() {
#ifndef _WIN32
    // A failed open left -1 here, which is no descriptor to close. On Windows the member is a
    // plain number with nothing to release.
    if (isKnown())
        iconv_close(reinterpret_cast<iconv_t>(m_converter));
#endif
}

bool CodePageText::decode(const char* bytes, qsizetype size, QString* text, QString* refusal) {
    // Every code page of these tables agrees with ASCII below 0x80: only other texts need the
    // converter, which costs far more.
    if (isAscii(bytes, size)) {
        *text = QString::fromLatin1(bytes, size);
        return true;
    }
    // Comes after the ASCII test, so an unknown code page costs a table only its non-ASCII texts.
    if (!isKnown()) {
        *refusal = messages::unknownCodePage(m_name);
        return false;
    }
#ifdef _WIN32
    const auto codePage = UINT(reinterpret_cast<quintptr>(m_converter));
    QString out(size + 2, Qt::Uninitialized);
    // MB_ERR_INVALID_CHARS makes the call fail on bytes outside the code page; without it they
    // would be replaced or dropped silently.
    const int length = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes, int(size),
                                           reinterpret_cast<wchar_t*>(out.data()), int(out.size()));
    if (length <= 0) {
        *refusal = messages::notInCodePage(m_name);
        return false;
    }
    out.truncate(length);
    *text = std::move(out);
    return true;
#else
    const auto cd = reinterpret_cast<iconv_t>(m_converter);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);  // a fresh start for every text
    // No code page gives more UTF-16 units than bytes, but a spare pair costs nothing.
    QString out(size + 2, Qt::Uninitialized);
    // iconv's signature wants a non-const pointer, though it moves the pointer and leaves the
    // bytes alone.
    char* in = const_cast<char*>(bytes);
    std::size_t inLeft = std::size_t(size);
    char* to = reinterpret_cast<char*>(out.data());
    // iconv counts room in bytes, QString in 16-bit units.
    std::size_t toLeft = std::size_t(out.size()) * sizeof(char16_t);
    // The text is refused on an invalid or cut-off sequence, on input left over, or when the
    // closing call fails. That second call, without input, writes out whatever the converter still
    // holds back.
    if (iconv(cd, &in, &inLeft, &to, &toLeft) == std::size_t(-1) || inLeft != 0 ||
        iconv(cd, nullptr, nullptr, &to, &toLeft) == std::size_t(-1)) {
        *refusal = messages::notInCodePage(m_name);
        return false;
    }
    // iconv has moved `to` past the last unit written, so the distance from the start is the
    // length: four letters in CP850 fill 4 of the 6 units.
    out.truncate(qsizetype(reinterpret_cast<QChar*>(to) - out.data()));
    *text = std::move(out);
    return true;
#endif
}

QString CodePageText::decode(const char* bytes, qsizetype size) {
    QString text;
    QString refusal;
    // Latin-1 gives every byte a character, so this form cannot fail; the reason for the refusal
    // is dropped.
    return decode(bytes, size, &text, &refusal) ? text : QString::fromLatin1(bytes, size);
}

// `bytes` must hold at least field.length bytes. An empty refusal with an untouched value means a
// blank; a refusal comes with `raw` filled for the report.
DecodedValue decodeParadoxValue(const ParadoxField& field, const char* bytes, CodePageText& text) {
    DecodedValue out;
    const auto* u = reinterpret_cast<const unsigned char*>(bytes);
    // Has to come before the type is looked at: a zeroed Short would otherwise read as -32768, and
    // a zeroed Logical would be refused.
    if (allZero(bytes, field.length))
        return out;
    switch (ParadoxType(field.type)) {
        case ParadoxType::Alpha: {
            // A short text ends at its first zero byte, while one that fills the field has no
            // terminator, so the search is bounded by the field length.
            const qsizetype size = qsizetype(::strnlen(bytes, std::size_t(field.length)));
            QString decoded;
            if (!text.decode(bytes, size, &decoded, &out.refusal)) {
                out.raw = QString::fromLatin1(QByteArray(bytes, size).toHex());
                return out;
            }
            out.value = std::move(decoded);
            return out;
        }
        case ParadoxType::Short:
            // A length that does not fit the type leaves the switch for the refusal at the end,
            // here and in the cases below, so no read goes past the field.
            if (field.length != 2)
                break;
            out.value = signFlipped(u, 2);
            return out;
        case ParadoxType::Long:
        case ParadoxType::AutoInc:
            if (field.length != 4)
                break;
            out.value = signFlipped(u, 4);
            return out;
        case ParadoxType::Number:
        case ParadoxType::Currency: {
            if (field.length != 8)
                break;
            const double d = storedDouble(u);
            // NaN and the infinities are bit patterns a double can hold but no amount or count.
            if (!std::isfinite(d)) {
                out.raw = QString::number(d);
                out.refusal = messages::notANumber();
                return out;
            }
            out.value = d;
            return out;
        }
        case ParadoxType::Logical:
            if (field.length != 1)
                break;
            // The sign bit is flipped here too: 0x80 is false, 0x81 true. A byte such as 0x01 is
            // refused and reported as "0x01".
            if (u[0] == 0x80 || u[0] == 0x81) {
                out.value = u[0] == 0x81;
                return out;
            }
            out.raw = QStringLiteral("0x%1").arg(u[0], 2, 16, QLatin1Char('0'));
            out.refusal = messages::notLogical();
            return out;
        case ParadoxType::Date: {
            if (field.length != 4)
                break;
            // Bytes 80 0B 24 08 give day 730120; adding 1721425 makes Julian day 2451545, 1
            // January 2000.
            const std::int64_t day = signFlipped(u, 4);
            const QDate date = QDate::fromJulianDay(day + kJulianDayOfDayZero);
            // QDate also accepts dates before year 1, so its own validity test would let day 0 and
            // negative days through.
            if (day < 1 || !date.isValid() || date.year() > 9999) {
                out.raw = QString::number(day);
                out.refusal = messages::notADate();
                return out;
            }
            out.value = date;
            return out;
        }
        case ParadoxType::Time: {
            if (field.length != 4)
                break;
            const std::int64_t ms = signFlipped(u, 4);
            // The last time accepted is 86399999, one millisecond before midnight; 86400000 is
            // refused.
            if (ms < 0 || ms >= kMillisecondsPerDay) {
                out.raw = QString::number(ms);
                out.refusal = messages::notATime();
                return out;
            }
            // Stored as a fraction of a day: 06:00 is 21600000 ms, which gives 0.25.
            out.value = double(ms) / double(kMillisecondsPerDay);
            return out;
        }
        default:
            break;
    }
    // Reached by the types without a case above, such as memos and timestamps, and by the length
    // mismatches. The whole field is kept in hex.
    out.raw = QString::fromLatin1(QByteArray(bytes, field.length).toHex());
    out.refusal = messages::typeNotRead(paradoxTypeName(field.type), field.length);
    return out;
}

}  // namespace chronodex::migration
