/*
 * Pins down the exact text that exports are made of: rounded and separated numbers, fields padded
 * or cut to a width, code page bytes, quoted CSV values, and the summary lines built from hours
 * split into overtime bands. It also covers where the export folder and ledger file settings come
 * from, and what a refused file leaves on disk. Tables of input and expected result feed
 * parameterised suites whose fixtures hold no state, while plain tests cover the rest. Tests that
 * need the disk each make their own temporary folder, so they share nothing and can run in any
 * order.
 */
#include <gtest/gtest.h>
#include <QSettings>
#include <QTemporaryDir>

#include "db/aliasstore.h"
#include "export/csvvalue.h"
#include "export/exportenvironment.h"
#include "export/exporttextfile.h"
#include "export/fixedfield.h"
#include "export/leftpadstring.h"
#include "export/numbertext.h"
#include "export/overtimebands.h"
#include "export/windows1252.h"

using namespace chronodex::exporting;

namespace {

// The text is the full expected output, so a changed digit, a lost trailing zero or an added group
// separator fails the case.
struct HoursCase {
    double hours;
    const char* text;
};

// Empty because gtest only needs a fixture type to bind the parameter to; the cases come from the
// instantiation below.
class HoursText : public ::testing::TestWithParam<HoursCase> {};

TEST_P(HoursText, FourSignificantDigitsThenTwoDecimals) {
    // The comma is set as group separator yet must not show up: 12345.6 gives 12350.00, since
    // hours are written without grouping.
    EXPECT_EQ(NumberText(QLatin1Char('.'), QLatin1Char(',')).hours(GetParam().hours), GetParam().text);
}

// The two roundings are not interchangeable with one. 4.5646666 becomes 4.565 at four significant
// digits and then 4.57, where rounding straight to two decimals would give 4.56. From 1000 up the
// first rounding already removes the decimals, so 1234.56 becomes 1235 and the second step only
// appends .00.
INSTANTIATE_TEST_SUITE_P(Export, HoursText,
                         ::testing::Values(HoursCase{7.25, "7.25"}, HoursCase{40, "40.00"},
                                           HoursCase{123.456, "123.50"}, HoursCase{5, "5.00"},
                                           HoursCase{0.5, "0.50"}, HoursCase{7.125, "7.13"},
                                           HoursCase{7.0 + 20.0 / 60, "7.33"}, HoursCase{9.996, "10.00"},
                                           HoursCase{99.996, "100.00"}, HoursCase{1234.56, "1235.00"},
                                           HoursCase{0.004, "0.00"}, HoursCase{0.005, "0.01"},
                                           // Beyond four integer digits the text stays in fixed point.
                                           HoursCase{9999.6, "10000.00"}, HoursCase{12345.6, "12350.00"},
                                           HoursCase{1234567.0, "1235000.00"}, HoursCase{0.1 + 0.2, "0.30"},
                                           // Four significant digits first, then two decimals.
                                           HoursCase{4.5646666, "4.57"}, HoursCase{-4.5646666, "-4.57"},
                                           HoursCase{7.625, "7.63"}, HoursCase{1.005, "1.01"},
                                           HoursCase{2.675, "2.68"},
                                           // Sums that are decimal ties, whatever their binary noise.
                                           HoursCase{40.01 + 30.02 + 30.02, "100.10"},
                                           HoursCase{7.245 + 8.25 + 9.1 + 10.3 + 11.5 + 11.5, "57.90"},
                                           HoursCase{11.5 + 11.5 + 10.3 + 9.1 + 8.25 + 7.245, "57.90"},
                                           HoursCase{100.2 + 23.25, "123.50"},
                                           HoursCase{3.335 + 3.33 + 3.33, "10.00"},
                                           HoursCase{0.1 + 0.025, "0.13"}));

// The result lines, the Acomba amounts and the ledger round the same sums the same way.
TEST(NumberTextTest, SumsThatAreDecimalTiesRoundAwayFromZeroInEveryForm) {
    const NumberText n(QLatin1Char('.'), QLatin1Char(','));
    // The decimal sum is 57.895, a tie at two decimals. Binary addition can land just beside it,
    // and the order of the terms can change on which side, so rounding the raw double could yield
    // 57.89.
    const double week = 7.245 + 8.25 + 9.1 + 10.3 + 11.5 + 11.5;
    EXPECT_EQ(n.twoDecimals(week), "57.90");
    EXPECT_EQ(n.zeroPadded(week, 5), "00057.90");
    EXPECT_EQ(n.grouped(week + 1000), "1,057.90");
    // The double nearest to 2.675 lies slightly below it, so printing it with plain two-decimal
    // formatting would give 2.67.
    EXPECT_EQ(n.twoDecimals(2.675), "2.68");
    EXPECT_EQ(n.twoDecimals(1.1 + 1.575), "2.68");
    EXPECT_EQ(n.zeroPadded(0.335 + 0.335 + 0.335, 5), "00001.01");
    // The sum is 100.05. These forms keep both decimals, whereas the hours form above first cuts
    // the same sum to four digits and writes 100.10. The sign shows that ties move away from zero,
    // not upwards.
    EXPECT_EQ(n.grouped(-(40.01 + 30.02 + 30.02)), "-100.05");
}

// The same value must follow whichever separators the NumberText was built with. The group
// separator appears in the grouped form alone: 1234.5 is 1234,50 with two decimals but gets a
// no-break space after the 1 when grouped.
TEST(NumberTextTest, SeparatorsComeFromTheWorkstationOrTheCaller) {
    const NumberText comma(QLatin1Char(','), QChar(0xA0));
    EXPECT_EQ(comma.hours(7.5), "7,50");
    EXPECT_EQ(comma.twoDecimals(1234.5), "1234,50");
    EXPECT_EQ(comma.zeroPadded(40.5, 5), "00040,50");
    EXPECT_EQ(comma.grouped(1234.5), QString("1") + QChar(0xA0) + "234,50");
    const NumberText locale = NumberText::fromLocale(QLocale(QLocale::French, QLocale::Canada));
    EXPECT_EQ(locale.decimalSeparator(), QLatin1Char(','));
    EXPECT_EQ(NumberText::fromLocale(QLocale::c()).hours(7.5), "7.50");
}

TEST(NumberTextTest, ReportFormats) {
    const NumberText n(QLatin1Char('.'), QLatin1Char(','));
    EXPECT_EQ(n.zeroPadded(40.5, 5), "00040.50");
    EXPECT_EQ(n.zeroPadded(0, 5), "00000.00");
    // The width counts integer digits and is a minimum: six digits stay whole in a width of five,
    // because cutting them would change the amount.
    EXPECT_EQ(n.zeroPadded(123456.789, 5), "123456.79");
    EXPECT_EQ(n.grouped(0), "0.00");
    // Rounding has to come before grouping: 999.995 carries into a fourth integer digit, which
    // then needs a separator.
    EXPECT_EQ(n.grouped(999.995), "1,000.00");
    EXPECT_EQ(n.grouped(1234567.125), "1,234,567.13");
    EXPECT_EQ(n.twoDecimals(12345.678), "12345.68");
    EXPECT_EQ(n.twoDecimals(-2.5), "-2.50");
    // Ties on decimal digits go away from zero in every file: 0.125 as 7.625.
    EXPECT_EQ(n.zeroPadded(0.125, 5), "00000.13");
    EXPECT_EQ(n.grouped(-0.125), "-0.13");
    EXPECT_EQ(zeroPaddedNumber(5, 2), "05");
    EXPECT_EQ(zeroPaddedNumber(123, 2), "123");
    // The minus sign is not counted in the width, so -5 still gets its two digits.
    EXPECT_EQ(zeroPaddedNumber(-5, 2), "-05");
}

// The width is a minimum here, unlike in fixedField. The seven characters of 1PG.int get five
// zeros to reach 12, while the 13 characters of 1234567PG.int come back unchanged.
TEST(LeftPadStringTest, PadsOnTheLeftAndNeverCuts) {
    EXPECT_EQ(LeftPadString("1PG.int", '0', 12), "000001PG.int");
    EXPECT_EQ(LeftPadString("123456PG.int", '0', 12), "123456PG.int");
    EXPECT_EQ(LeftPadString("1234567PG.int", '0', 12), "1234567PG.int");
    EXPECT_EQ(LeftPadString("7.25", ' ', 12), "        7.25");
    EXPECT_EQ(LeftPadString("", '0', 3), "000");
}

TEST(FixedFieldTest, CutsOrPadsByAlignment) {
    EXPECT_EQ(fixedField("Succursale", 11, FieldAlignment::Centre), "Succursale ");
    // Three spaces are left to share, one before and two after: with centring, the odd space goes
    // to the right.
    EXPECT_EQ(fixedField("ab", 5, FieldAlignment::Centre), " ab  ");
    EXPECT_EQ(fixedField("09:05", 8, FieldAlignment::Left), "09:05   ");
    EXPECT_EQ(fixedField("12", 4, FieldAlignment::Right), "  12");
    EXPECT_EQ(fixedField("1234567890", 8, FieldAlignment::Left), "12345678");
    // Alignment decides where the padding goes, not which end is cut. Even a right-aligned value
    // keeps its first characters and loses its last.
    EXPECT_EQ(fixedField("123", 2, FieldAlignment::Right), "12");
}

TEST(Windows1252Test, EightBitBytesOfTheCodePage) {
    EXPECT_EQ(toWindows1252(QStringLiteral(" à ")), QByteArray(" \xE0 "));
    EXPECT_EQ(toWindows1252(QStringLiteral("Éric Côté")), QByteArray("\xC9ric C\xF4t\xE9"));
    // These three characters sit in the 0x80 to 0x9F range, which Latin-1 gives to control codes,
    // so a Latin-1 conversion would fail here while passing the accented letters above.
    EXPECT_EQ(toWindows1252(QStringLiteral("€ œ ’")), QByteArray("\x80 \x9C \x92"));
    // A character the code page lacks becomes one question mark, which keeps one byte per
    // character in this case.
    EXPECT_EQ(toWindows1252(QStringLiteral("漢")), QByteArray("?"));
}

// The first three values are the input and the last three the expected bands, highest band first.
// Mind that order when adding a row, as all six are plain doubles and a swap would still compile.
struct BandCase {
    double hours, ot1, ot2;
    double overtime2, overtime1, regular;
};

class OvertimeSplit : public ::testing::TestWithParam<BandCase> {};

TEST_P(OvertimeSplit, SecondBandThenFirstThenRegular) {
    const BandCase& c = GetParam();
    const OvertimeBands b = splitIntoBands(c.hours, c.ot1, c.ot2);
    EXPECT_DOUBLE_EQ(b.overtime2, c.overtime2);
    EXPECT_DOUBLE_EQ(b.overtime1, c.overtime1);
    EXPECT_DOUBLE_EQ(b.regular, c.regular);
}

// Hours above the second threshold go to the second band, those between the thresholds to the
// first, and the rest are regular: 55 with 40 and 50 gives 5, 10 and 40. Hours equal to a
// threshold stay below it. A second threshold of 0 is taken literally, so all 30 hours lie above
// it and none reach the other bands.
INSTANTIATE_TEST_SUITE_P(Export, OvertimeSplit,
                         ::testing::Values(BandCase{45, 40, 50, 0, 5, 40}, BandCase{55, 40, 50, 5, 10, 40},
                                           BandCase{40, 40, 50, 0, 0, 40},   // equal to a threshold
                                           BandCase{50, 40, 50, 0, 10, 40},  // equal to the second
                                           BandCase{30, 40, 50, 0, 0, 30},
                                           BandCase{30, 40, 0, 30, 0, 0},  // no second threshold
                                           BandCase{30, 0, 0, 30, 0, 0},   // no threshold at all
                                           BandCase{80, 40, 80, 0, 40, 40}, BandCase{0, 40, 50, 0, 0, 0}));

TEST(OvertimeSplitTest, WrittenInBandOrderOnlyWithHours) {
    const auto written = splitIntoBands(55, 40, 50).written();
    // An assertion rather than an expectation, so that the indexing below cannot run past a
    // shorter list.
    ASSERT_EQ(written.size(), 3);
    EXPECT_EQ(written[0].first, Band::Overtime2);
    EXPECT_EQ(written[1].first, Band::Overtime1);
    EXPECT_EQ(written[2].first, Band::Regular);
    EXPECT_TRUE(splitIntoBands(0, 40, 50).written().isEmpty());
}

// Each add counts one employee and sums the hours, so two regular adds of 40 and 32.5 give 2 and
// 72,50. A band that received nothing still gets its line with zeros, and the lines run in the
// reverse of the order used by written().
TEST(BandSummaryTest, ThreeLinesRegularFirst) {
    BandSummary s;
    s.add(Band::Regular, 40);
    s.add(Band::Regular, 32.5);
    s.add(Band::Overtime2, 5);
    EXPECT_EQ(
        s.lines(NumberText(QLatin1Char(','), QLatin1Char(' '))),
        (QStringList{"# employés en heures régulières traités = 2 pour un total de 72,50 heures",
                     "# employés en heures supplémentaires 1 traités = 0 pour un total de 0,00 heures",
                     "# employés en heures supplémentaires 2 traités = 1 pour un total de 5,00 heures"}));
}

TEST(ExportFolderTest, ExactlyOneSeparatorAtTheEnd) {
    EXPECT_EQ(withOneTrailingSeparator("/srv/export"), "/srv/export/");
    EXPECT_EQ(withOneTrailingSeparator("/srv/export/"), "/srv/export/");
    EXPECT_EQ(withOneTrailingSeparator("/srv/export//"), "/srv/export/");
    // The root is nothing but a separator, so stripping the trailing ones must not leave it empty
    // or double it.
    EXPECT_EQ(withOneTrailingSeparator("/"), "/");
}

TEST(ExportFolderTest, FromTheAliasOrNoneWhenMissing) {
    QTemporaryDir dir;
    chronodex::db::AliasStore aliases(dir.filePath("chronodex.ini"));
    EXPECT_FALSE(exportFolderOfAlias(aliases).has_value());
    aliases.addStandardAlias(kExportAlias, "/srv/export/", "DBASE");
    EXPECT_EQ(exportFolderOfAlias(aliases).value_or(""), "/srv/export/");
    // The stored path may lack its final separator; the reader adds it, so callers can append a
    // file name directly.
    aliases.modifyAlias(kExportAlias, {"PATH=/srv/export"});
    EXPECT_EQ(exportFolderOfAlias(aliases).value_or(""), "/srv/export/");
    aliases.modifyAlias(kExportAlias, {"PATH="});
    EXPECT_FALSE(exportFolderOfAlias(aliases).has_value());  // no folder: not the current directory
    chronodex::db::AliasStore other(dir.filePath("chronodex.ini"));
    other.addStandardAlias("qta export", "/srv/export", "DBASE");  // names compare exactly
    EXPECT_FALSE(exportFolderOfAlias(other).has_value());
}

TEST(ExportFolderTest, PayLedgerFileSetting) {
    QTemporaryDir dir;
    const QString ini = dir.filePath("chronodex.ini");
    // With no ini file yet, the setting reads as an empty string rather than as an error.
    EXPECT_EQ(payLedgerFileSetting(ini), "");
    {
        // The inner block destroys the QSettings before the check, and its destructor writes the
        // pending value to the ini file.
        QSettings s(ini, QSettings::IniFormat);
        s.setValue("Export/PayLedgerFile", "/srv/ledger/PayLedger.TXT");
    }
    EXPECT_EQ(payLedgerFileSetting(ini), "/srv/ledger/PayLedger.TXT");
}

struct CsvValueCase {
    const char* value;
    const char* written;
};

class CsvValueTest : public ::testing::TestWithParam<CsvValueCase> {};

// A comma or a quote in a value would start a field of its own.
TEST_P(CsvValueTest, QuotedOnlyWhenAFieldCouldStartInside) {
    EXPECT_EQ(csvValue(QString::fromUtf8(GetParam().value)), QString::fromUtf8(GetParam().written));
}

// Quoting wraps the value and doubles each quote inside it. A lone quote therefore becomes four
// characters: the outer pair around the doubled one. An empty value stays empty, without quotes.
INSTANTIATE_TEST_SUITE_P(Export, CsvValueTest,
                         ::testing::Values(CsvValueCase{"00040.00", "00040.00"}, CsvValueCase{"", ""},
                                           CsvValueCase{"00040,00", "\"00040,00\""},
                                           CsvValueCase{"O\"Neil", "\"O\"\"Neil\""},
                                           CsvValueCase{"\"", "\"\"\"\""},
                                           CsvValueCase{"a\",\"b", "\"a\"\",\"\"b\""}));

// A line break inside a line would make two lines of the payroll file: the file is refused
// whole, and the file of the last export stays as it was.
TEST(ExportTextFileTest, LineWithAControlCharacterRefusesTheWholeFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("out.txt");
    // Plays the part of the last export, whose content must survive each refused write in the
    // loop.
    ASSERT_TRUE(writeExportFile(path, {"old"}).ok());
    for (const QString& bad : {QStringLiteral("a\r\nb"), QStringLiteral("a\nb"), QStringLiteral("a\rb"),
                               QString(QChar(0)), QStringLiteral("tab\there")}) {
        // The bad line comes second, after a valid one, so the refusal must hold even when the
        // file starts well, and the detail must count lines from 1.
        const ExportResult r = writeExportFile(path, {"first", bad, "third"});
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(r.error, kCreateErrorText);
        EXPECT_TRUE(r.detail.contains("ligne 2")) << r.detail.toStdString();
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The CR LF was added by the writer, since the line was passed as plain "old".
        EXPECT_EQ(f.readAll(), "old\r\n");
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"out.txt"});  // no temporary left
}

}  // namespace
