/*
 * Decodes the raw bytes of single Paradox fields and compares them with the values they must read
 * as, or checks that they are refused. The table of cases runs through one parameterised test: a
 * case's code page makes the CodePageText, its type and byte count make the field, and
 * decodeParadoxValue gets both with the bytes. Two further tests use CodePageText alone, to pin
 * how it picks a code page from a number or a language driver's name, and what it does when it
 * knows neither.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <cstring>

#include "migration/paradoxvalue.h"

namespace {

using chronodex::db::Value;
using chronodex::migration::CodePageText;
using chronodex::migration::decodeParadoxValue;
using chronodex::migration::ParadoxField;
using chronodex::migration::ParadoxType;

// Raw bytes as a Paradox record stores them, and what they must read as.
struct RawCase {
    // Becomes part of the test's name, so it must be unique in the table and hold letters, digits
    // or underscores alone.
    const char* name;
    ParadoxType type;
    // Their number is also the field's length: a text shorter than its field needs its padding
    // zeros written out, as in 436166e9800000.
    QByteArray bytes;
    Value expected;
    // A refused case leaves its expected value uncompared and asks for a reason and the raw bytes
    // instead.
    bool refused = false;
    int codePage = 1252;
};

// GoogleTest finds this through the type of its argument, so it has to stay in RawCase's
// namespace; without it a failure would dump the object's bytes.
void PrintTo(const RawCase& c, std::ostream* os) {
    *os << c.name;
}

class RawValue : public ::testing::TestWithParam<RawCase> {};

TEST_P(RawValue, ReadsAsTheFileFormatSays) {
    const RawCase& c = GetParam();
    CodePageText text(c.codePage);
    // Stops here for an unknown code page, which could still read plain ASCII and so let some text
    // cases pass for the wrong reason.
    ASSERT_TRUE(text.isKnown());
    const ParadoxField field{"F", int(c.type), int(c.bytes.size())};
    const auto decoded = decodeParadoxValue(field, c.bytes.constData(), text);
    EXPECT_EQ(!decoded.refusal.isEmpty(), c.refused) << decoded.refusal.toStdString();
    if (!c.refused)
        EXPECT_EQ(decoded.value, c.expected) << decoded.value.debugText().toStdString();
    else
        EXPECT_FALSE(decoded.raw.isEmpty());
}

// fromHex skips characters that are no hex digits, so a slip of the key shortens the field instead
// of failing here.
QByteArray hex(const char* digits) {
    return QByteArray::fromHex(digits);
}

// Integers are big-endian with the sign bit flipped, which leaves all zeros free for a blank:
// 80000001 is 1, 7fffffff is -1. A double of zero or more has its sign bit set (1.0, 3ff0... in
// IEEE form, is stored as bff0...); a negative one has all its bits inverted (-1.0, bff0...,
// becomes 400f...). Dates count days with 1 January of year 1 as day 1, so 0b2408 is day 730120, 1
// January 2000. Times count milliseconds: 02932e00 is 43200000, half a day, and 05265c00 is
// 86400000, a whole day, which is refused.
INSTANTIATE_TEST_SUITE_P(
    Fields, RawValue,
    ::testing::Values(
        RawCase{"LongBlankIsNotZero", ParadoxType::Long, hex("00000000"), Value()},
        RawCase{"LongZero", ParadoxType::Long, hex("80000000"), Value(0)},
        RawCase{"LongOne", ParadoxType::Long, hex("80000001"), Value(1)},
        RawCase{"LongMinusOne", ParadoxType::Long, hex("7fffffff"), Value(-1)},
        RawCase{"LongHighest", ParadoxType::Long, hex("ffffffff"), Value(std::int64_t(2147483647))},
        RawCase{"LongLowest", ParadoxType::Long, hex("00000001"), Value(std::int64_t(-2147483647))},
        RawCase{"AutoIncrement", ParadoxType::AutoInc, hex("8000002a"), Value(42)},
        RawCase{"ShortBlank", ParadoxType::Short, hex("0000"), Value()},
        RawCase{"ShortZero", ParadoxType::Short, hex("8000"), Value(0)},
        RawCase{"ShortNegative", ParadoxType::Short, hex("7ffe"), Value(-2)},
        RawCase{"NumberBlank", ParadoxType::Number, hex("0000000000000000"), Value()},
        RawCase{"NumberZeroIsNotBlank", ParadoxType::Number, hex("8000000000000000"), Value(0.0)},
        RawCase{"NumberOne", ParadoxType::Number, hex("bff0000000000000"), Value(1.0)},
        RawCase{"NumberMinusOne", ParadoxType::Number, hex("400fffffffffffff"), Value(-1.0)},
        RawCase{"NumberInfinityRefused", ParadoxType::Number, hex("fff0000000000000"), Value(), true},
        RawCase{"Money", ParadoxType::Currency, hex("c004000000000000"), Value(2.5)},
        RawCase{"DateBlank", ParadoxType::Date, hex("00000000"), Value()},
        RawCase{"DateDayOne", ParadoxType::Date, hex("80000001"), Value(QDate(1, 1, 1))},
        RawCase{"DateY2K", ParadoxType::Date, hex("800b2408"), Value(QDate(2000, 1, 1))},
        RawCase{"DateBeforeDayOneRefused", ParadoxType::Date, hex("7ffffffb"), Value(), true},
        RawCase{"DatePastYear9999Refused", ParadoxType::Date, hex("80ffffff"), Value(), true},
        RawCase{"TimeMidnightIsNotBlank", ParadoxType::Time, hex("80000000"), Value(0.0)},
        RawCase{"TimeBlank", ParadoxType::Time, hex("00000000"), Value()},
        RawCase{"TimeNoon", ParadoxType::Time, hex("82932e00"), Value(0.5)},
        RawCase{"TimePastMidnightRefused", ParadoxType::Time, hex("85265c00"), Value(), true},
        RawCase{"LogicalBlank", ParadoxType::Logical, hex("00"), Value()},
        RawCase{"LogicalFalse", ParadoxType::Logical, hex("80"), Value(false)},
        RawCase{"LogicalTrue", ParadoxType::Logical, hex("81"), Value(true)},
        RawCase{"LogicalOtherByteRefused", ParadoxType::Logical, hex("42"), Value(), true},
        RawCase{"AlphaBlank", ParadoxType::Alpha, hex("000000"), Value()},
        RawCase{"AlphaWindows1252", ParadoxType::Alpha, hex("436166e9800000"),
                Value(QStringLiteral("Café€"))},
        RawCase{"AlphaFullLength", ParadoxType::Alpha, hex("616263"), Value(QStringLiteral("abc"))},
        RawCase{"AlphaCodePage850", ParadoxType::Alpha, hex("4882a5000000"), Value(QStringLiteral("HéÑ")),
                false, 850},
        RawCase{"BcdNotRead", ParadoxType::Bcd, hex("8100000000000000"), Value(), true},
        // A blank is all zero bytes in every type, those the store has no field for included.
        RawCase{"MoneyBlank", ParadoxType::Currency, hex("0000000000000000"), Value()},
        RawCase{"AutoIncrementBlank", ParadoxType::AutoInc, hex("00000000"), Value()},
        RawCase{"TimestampBlank", ParadoxType::Timestamp, hex("0000000000000000"), Value()},
        RawCase{"BcdBlank", ParadoxType::Bcd, QByteArray(17, '\0'), Value()},
        RawCase{"BytesBlank", ParadoxType::Bytes, hex("000000"), Value()},
        RawCase{"MemoBlank", ParadoxType::MemoBlob, QByteArray(11, '\0'), Value()},
        RawCase{"GraphicBlank", ParadoxType::Graphic, QByteArray(10, '\0'), Value()},
        RawCase{"AlphaShiftJis", ParadoxType::Alpha, hex("93fa967b0000"), Value(QStringLiteral("日本")),
                false, 932},
        RawCase{"AlphaGbk", ParadoxType::Alpha, hex("d6d0cec400"), Value(QStringLiteral("中文")), false, 936},
        RawCase{"AlphaCutInTheMiddleOfACharacterRefused", ParadoxType::Alpha, hex("d6d0ce"), Value(), true,
                936}),
    [](const ::testing::TestParamInfo<RawCase>& info) { return std::string(info.param.name); });

TEST(CodePageText, UnknownCodePageReadsOnlyAscii) {
    CodePageText unknown(9999);
    EXPECT_FALSE(unknown.isKnown());
    QString text;
    QString refusal;
    EXPECT_TRUE(unknown.decode("Atelier", 7, &text, &refusal));
    EXPECT_EQ(text, QStringLiteral("Atelier"));
    // The byte e9 lies above ASCII and means nothing without a code page, so the text is refused,
    // and the reason must name the page 9999.
    EXPECT_FALSE(unknown.decode("Caf\xe9", 4, &text, &refusal));
    EXPECT_TRUE(refusal.contains("9999")) << refusal.toStdString();
    EXPECT_TRUE(CodePageText(0).isKnown());  // no code page in the header: Windows-1252
    EXPECT_EQ(CodePageText(0).name(), QStringLiteral("1252"));
}

// No code page in the header: the language driver it names decides; a driver of no known code
// page leaves it unknown rather than guessed.
TEST(CodePageText, LanguageDriverDecidesWithoutACodePage) {
    const struct {
        const char* driver;
        const char* bytes;
        const char* expected;
    } cases[] = {{"hp8", "\xeb\xf8\xbe\xf4", "Š½ƒ¶"}, {"intl850", "\x82", "é"}, {"ascii", "\x82", "é"},
                 {"ANSIINTL", "\xe9", "é"},           {"cyrr", "\x8f", "П"},    {"japan", "\x93\xfa", "日"}};
    for (const auto& c : cases) {
        // Code page 0 hands the choice to the driver. The byte 82 must read as é for intl850 and
        // ascii, where Windows-1252, used when no driver is given, would make it a low quotation
        // mark.
        CodePageText text(0, c.driver);
        ASSERT_TRUE(text.isKnown()) << c.driver;
        EXPECT_EQ(text.decode(c.bytes, qsizetype(std::strlen(c.bytes))), QString::fromUtf8(c.expected))
            << c.driver;
    }
    // An unknown driver does not fall back to Windows-1252, as a 0 with no driver does in the test
    // before.
    EXPECT_FALSE(CodePageText(0, "nosuchdriver").isKnown());
    EXPECT_TRUE(CodePageText(0, "nosuchdriver").name().contains("nosuchdriver"));
    EXPECT_TRUE(CodePageText(850, "hp8").decode("\x82", 1) == QStringLiteral("é"));  // a code page wins
}

}  // namespace
