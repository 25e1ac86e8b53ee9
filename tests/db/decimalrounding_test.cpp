/*
 * Pins down rounding on decimal digits, half away from zero, and the writing and reading of
 * numbers with the workstation's separator. Values go through roundDecimal, which may first cut to
 * a number of significant digits and then to decimals, and decimalText turns the result into
 * fixed-point text. One table holds single values, another sums added up in different orders. The
 * separator is shared state of the program, so the last tests set it through a guard object.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "db/decimalrounding.h"

using namespace chronodex::db;

namespace {

struct RoundingCase {
    const char* name;
    double value;
    int decimals;
    // kAllDigits leaves out the first rounding step, so only the decimals count.
    int significant;
    const char* text;
};

class DecimalRounding : public ::testing::TestWithParam<RoundingCase> {};

TEST_P(DecimalRounding, OnDecimalDigitsHalfAwayFromZero) {
    const RoundingCase& c = GetParam();
    EXPECT_EQ(decimalText(roundDecimal(c.value, c.decimals, c.significant), c.decimals), QByteArray(c.text));
}

// With four digits and two decimals, 4.5646666 becomes 4.565 and then 4.57; rounding straight to
// two decimals would give 4.56. Likewise 12345.6 loses its last integer digit and becomes 12350.
// Noise past the ninth decimal is dropped, so 100.04999999999999716 counts as 100.05 and gives
// 100.1, while 2.674999999 stays below its tie.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecimalRounding,
    ::testing::Values(
        // Four significant digits, then two decimals: two steps, not one.
        RoundingCase{"FourDigitsThenTwoDecimals", 4.5646666, 2, 4, "4.57"},
        RoundingCase{"FourDigitsThenTwoDecimalsNegative", -4.5646666, 2, 4, "-4.57"},
        RoundingCase{"BelowTheTieInBinaryIsATieInDecimal", 1.005, 2, 4, "1.01"},
        RoundingCase{"SecondStepCarries", 2.675, 2, 4, "2.68"},
        RoundingCase{"FirstStepCarriesIntoANewDigit", 99.996, 2, 4, "100.00"},
        RoundingCase{"FirstStepOnlyAboveFourIntegerDigits", 12345.6, 2, 4, "12350.00"},
        RoundingCase{"ExactTieInBinary", 7.625, 2, 4, "7.63"},
        RoundingCase{"NothingToRound", 7.25, 2, 4, "7.25"},
        RoundingCase{"TinyRoundsToZero", 0.004, 2, 4, "0.00"},
        RoundingCase{"TinyTieRoundsUp", 0.005, 2, 4, "0.01"},
        // Two decimals only.
        RoundingCase{"ExactTieAwayFromZero", 0.125, 2, kAllDigits, "0.13"},
        RoundingCase{"ExactTieAwayFromZeroNegative", -0.125, 2, kAllDigits, "-0.13"},
        RoundingCase{"BinaryJustBelowTheTieIsATieInDecimal", 1.005, 2, kAllDigits, "1.01"},
        RoundingCase{"BinaryNoiseBelowTheNinthDecimalIsDropped", 100.04999999999999716, 1, 4, "100.1"},
        RoundingCase{"ADifferenceAtTheNinthDecimalStays", 2.674999999, 2, kAllDigits, "2.67"},
        RoundingCase{"CarryIntoTheIntegerPart", 999.995, 2, kAllDigits, "1000.00"},
        RoundingCase{"NegativeRoundingToZeroHasNoSign", -0.001, 2, kAllDigits, "0.00"},
        RoundingCase{"Zero", 0.0, 2, kAllDigits, "0.00"}, RoundingCase{"NoDecimals", 2.5, 0, kAllDigits, "3"},
        RoundingCase{"LargeStaysFixedPoint", 1234567.125, 2, kAllDigits, "1234567.13"}),
    [](const ::testing::TestParamInfo<RoundingCase>& info) { return std::string(info.param.name); });

// A sum of hours that is a tie in decimal rounds alike whatever order its days were added in,
// though the binary sums of the different orders land on either side of the tie.
struct SumCase {
    const char* name;
    std::vector<double> days;
    const char* hours;        // four significant digits, then two decimals
    const char* twoDecimals;  // two decimals only
};

class SumOfTies : public ::testing::TestWithParam<SumCase> {};

TEST_P(SumOfTies, RoundsAlikeInEveryOrderOfSummation) {
    std::vector<double> days = GetParam().days;
    // next_permutation stops after the last order in sequence, so only a sorted start visits them
    // all. Equal days are not swapped with each other: the six-day week has 360 distinct orders.
    std::sort(days.begin(), days.end());
    do {
        double sum = 0;
        for (double d : days)
            sum += d;
        EXPECT_EQ(decimalText(roundDecimal(sum, 2, 4), 2), QByteArray(GetParam().hours)) << sum;
        EXPECT_EQ(decimalText(roundDecimal(sum, 2), 2), QByteArray(GetParam().twoDecimals)) << sum;
        // decimalString takes the unrounded sum and must agree with rounding to two decimals only.
        EXPECT_EQ(decimalString(sum, 2), QString::fromLatin1(GetParam().twoDecimals)) << sum;
    } while (std::next_permutation(days.begin(), days.end()));
}

// The two expected texts differ where four digits leave fewer than two decimals: 100.05 becomes
// 100.1 and prints 100.10, and 123.45 becomes 123.5 and prints 123.50.
INSTANTIATE_TEST_SUITE_P(
    Ties, SumOfTies,
    ::testing::Values(SumCase{"OneDayOf2_675", {2.675}, "2.68", "2.68"},
                      SumCase{"TwoDaysTo2_675", {1.1, 1.575}, "2.68", "2.68"},
                      SumCase{"ThreeDaysTo9_995", {3.335, 3.33, 3.33}, "10.00", "10.00"},
                      SumCase{"AWeekTo57_895", {7.245, 8.25, 9.1, 10.3, 11.5, 11.5}, "57.90", "57.90"},
                      SumCase{"ThreeDaysTo100_05", {40.01, 30.02, 30.02}, "100.10", "100.05"},
                      SumCase{"TwoDaysTo123_45", {100.2, 23.25}, "123.50", "123.45"},
                      SumCase{"TwoDaysTo0_125", {0.1, 0.025}, "0.13", "0.13"},
                      SumCase{"ThreeDaysTo1_005", {0.335, 0.335, 0.335}, "1.01", "1.01"}),
    [](const ::testing::TestParamInfo<SumCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// Windows showed "40.00" under a French locale while the reports printed "556,05": numbers are
// shown and read with the workstation's separator.
struct SeparatorGuard {
    explicit SeparatorGuard(QChar c) { setWorkstationDecimalSeparator(c); }
    // Passing a null QChar ends the override even when an assertion leaves the test early, so the
    // chosen separator does not leak into later tests.
    ~SeparatorGuard() { setWorkstationDecimalSeparator(QChar()); }
};

TEST(WorkstationDecimal, ShownWithTheWorkstationSeparator) {
    for (const char separator : {',', '.'}) {
        SeparatorGuard guard{QLatin1Char(separator)};
        const QString point(QLatin1Char{separator});
        EXPECT_EQ(workstationDecimalString(12.5, 2), "12" + point + "50");
        EXPECT_EQ(workstationDecimalString(-0.125, 2), "-0" + point + "13");
    }
}

TEST(WorkstationDecimal, ReadWithTheWorkstationSeparatorOrAPoint) {
    struct Case {
        const char* typed;
        std::optional<double> french;   // separator ','
        std::optional<double> english;  // separator '.'
    };
    // A point is read under either separator, but a comma only where it is the separator. Outer
    // spaces and a missing leading zero are accepted; grouping spaces, a second separator,
    // exponents and empty text are refused.
    for (const Case& c :
         {Case{"12,5", 12.5, std::nullopt}, Case{"12.5", 12.5, 12.5}, Case{" -0,25 ", -0.25, std::nullopt},
          Case{",5", 0.5, std::nullopt}, Case{"40", 40.0, 40.0}, Case{"1 000,5", std::nullopt, std::nullopt},
          Case{"12,5,1", std::nullopt, std::nullopt}, Case{"abc", std::nullopt, std::nullopt},
          Case{"", std::nullopt, std::nullopt}, Case{"1e3", std::nullopt, std::nullopt}}) {
        {
            // The inner block ends this guard before the next one sets the point; the guards must
            // not overlap, as each destructor clears the shared separator.
            SeparatorGuard guard{QLatin1Char(',')};
            EXPECT_EQ(readWorkstationDecimal(QString::fromLatin1(c.typed)), c.french) << c.typed;
        }
        SeparatorGuard guard{QLatin1Char('.')};
        EXPECT_EQ(readWorkstationDecimal(QString::fromLatin1(c.typed)), c.english) << c.typed;
    }
}

}  // namespace
