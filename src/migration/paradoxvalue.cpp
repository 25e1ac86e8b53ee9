/*
 * Turns the raw bytes of one table field into a value, or into a refusal that carries the reason
 * and the stored bytes in readable form. decodeParadoxValue first tests for a blank, then chooses
 * by field type, with small helpers undoing the sortable form of integers and doubles. Texts go
 * through a CodePageText, which the caller builds once for a table and passes along with each
 * field. A type that has no case here, or a length that does not suit its type, ends in the common
 * refusal after the switch.
 */
#include "paradoxvalue.h"

#include <QDate>
#include <cmath>
#include <cstring>

#include "migrationmessages.h"

namespace chronodex::migration {

namespace {

// Paradox keeps integers big-endian with the sign bit flipped, so that their bytes sort as
// their values do.
std::int64_t signFlipped(const unsigned char* p, int size) {
    // The bytes 80 05 give 0x8005, and flipping the top bit leaves 5. The bytes 7F FF give 0x7FFF,
    // which flips to 65535; as the stored sign bit was clear, 65536 is taken off and the result is
    // -1. The callers pass sizes 2 and 4.
    std::uint64_t v = 0;
    for (int i = 0; i < size; ++i)
        v = (v << 8) | p[i];
    const std::uint64_t sign = std::uint64_t(1) << (size * 8 - 1);
    return std::int64_t(v ^ sign) - ((v & sign) ? 0 : std::int64_t(sign) * 2);
}

// Doubles likewise: a positive value has its sign bit set, a negative one every bit inverted.
double storedDouble(const unsigned char* p) {
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v = (v << 8) | p[i];
    // The top bit tells which way back to take: 1.0 is stored as BF F0 and six zero bytes, and
    // clearing that bit restores 3F F0. -1.0 is stored as 40 0F and six FF bytes, so the bit is
    // clear and every bit is inverted to get BF F0 back.
    if (v & (std::uint64_t(1) << 63))
        v &= ~(std::uint64_t(1) << 63);
    else
        v = ~v;
    double d;
    // Copied byte for byte, since reading the integer through a double pointer would break the
    // aliasing rules.
    std::memcpy(&d, &v, sizeof d);
    return d;
}

// A size of 0 counts as all zero, so a field without bytes reads as a blank.
bool allZero(const char* bytes, int size) {
    for (int i = 0; i < size; ++i)
        if (bytes[i] != 0)
            return false;
    return true;
}

// Day 1 is 1 January of year 1; the Julian day of day 0.
constexpr qint64 kJulianDayOfDayZero = 1721425;
constexpr std::int64_t kMillisecondsPerDay = 86400000;

}  // namespace

QString paradoxTypeName(int type) {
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
    // Reached for a number outside the enum, which keeps its two-digit hex form: 7 becomes "0x07".
    return QStringLiteral("0x%1").arg(type, 2, 16, QLatin1Char('0'));
}

namespace {

// Code page 1252 asks for "windows-1252" and 850 for "IBM850". A name that Qt's converters do not
// know gives an invalid decoder, which the caller finds through CodePageText::isValid().
QStringDecoder decoderFor(int codePage) {
    if (codePage >= 1250 && codePage <= 1258)
        return QStringDecoder(QStringLiteral("windows-%1").arg(codePage).toLatin1().constData());
    return QStringDecoder(QStringLiteral("IBM%1").arg(codePage).toLatin1().constData());
}

}  // namespace

// The decoder is built from m_codePage, not from the parameter, so that the 1252 fallback reaches
// it too. This relies on m_codePage being declared before m_decoder in the class.
CodePageText::CodePageText(int codePage)
    : m_codePage(codePage > 0 ? codePage : 1252), m_decoder(decoderFor(m_codePage)) {}

QString CodePageText::decode(const char* bytes, qsizetype size) {
    // The scan ends at the first byte of 0x80 or above, and the whole text then goes to the
    // converter.
    bool ascii = true;
    for (qsizetype i = 0; i < size && ascii; ++i)
        ascii = static_cast<unsigned char>(bytes[i]) < 0x80;
    // Every code page of these tables agrees with ASCII below 0x80: only other texts need the
    // converter, which costs far more.
    if (ascii)
        return QString::fromLatin1(bytes, size);
    return m_decoder.decode(QByteArrayView(bytes, size));
}

// `bytes` must point to at least field.length readable bytes. A refused field keeps its value as
// constructed and has `refusal` and `raw` filled in; a blank has none of the three set.
DecodedValue decodeParadoxValue(const ParadoxField& field, const char* bytes, CodePageText& text) {
    DecodedValue out;
    const auto* u = reinterpret_cast<const unsigned char*>(bytes);
    // This must come before the switch: a Short of 0 is stored as 80 00, while the blank 00 00
    // would decode to -32768. It also lets a blank pass in a type that is refused below.
    if (allZero(bytes, field.length))
        return out;
    switch (ParadoxType(field.type)) {
        case ParadoxType::Alpha: {
            // A shorter text ends at its first zero byte, but one that fills the field has no
            // terminator, so the search is bounded by the field length.
            const qsizetype size = qsizetype(::strnlen(bytes, std::size_t(field.length)));
            out.value = text.decode(bytes, size);
            return out;
        }
        case ParadoxType::Short:
            // Leaving the switch on a wrong length, here and in the other cases, leads to the
            // refusal at the end and keeps the helpers from reading past the field.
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
            const std::int64_t day = signFlipped(u, 4);
            const QDate date = QDate::fromJulianDay(day + kJulianDayOfDayZero);
            // Day 1 becomes Julian day 1721426, 1 January of year 1. Zero and negative days are
            // refused, as are years of more than four digits.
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
            if (ms < 0 || ms >= kMillisecondsPerDay) {
                out.raw = QString::number(ms);
                out.refusal = messages::notATime();
                return out;
            }
            // A time is handed on as a fraction of a day: noon, 43200000 ms, becomes 0.5. The
            // range check above keeps the result at 0 or more and below 1.
            out.value = double(ms) / double(kMillisecondsPerDay);
            return out;
        }
        default:
            break;
    }
    // Nothing is known about how to read these bytes, so the report gets all of them in hex, with
    // the type name and length in the reason.
    out.raw = QString::fromLatin1(QByteArray(bytes, field.length).toHex());
    out.refusal = messages::typeNotRead(paradoxTypeName(field.type), field.length);
    return out;
}

}  // namespace chronodex::migration
