/*
 * Checks roundDecimal together with decimalText over one table of cases. A value is rounded to a
 * number of significant digits first and to a number of decimals second, with ties going away from
 * zero; kAllDigits leaves the first step without effect. decimalText then writes the result with
 * the same number of decimals.
 */
#include <gtest/gtest.h>

#include "db/decimalrounding.h"

using namespace chronodex::db;

namespace {

struct RoundingCase {
    const char* name;
    double value;
    int decimals;
    int significant;
    const char* text;
};

class DecimalRounding : public ::testing::TestWithParam<RoundingCase> {};

TEST_P(DecimalRounding, OnDecimalDigitsHalfAwayFromZero) {
    const RoundingCase& c = GetParam();
    // 4.5646666 becomes 4.565 at four digits and then 4.57, where a single step would give 4.56.
    // 1.005 is stored just below the tie, but four digits bring back 1.005 and it goes up to 1.01;
    // with kAllDigits it stays below and gives 1.00.
    EXPECT_EQ(decimalText(roundDecimal(c.value, c.decimals, c.significant), c.decimals), QByteArray(c.text));
}

// The four-digit step can reach the integer part: 12345.6 becomes 12350 before the decimals are
// looked at. A negative value that rounds to zero must lose its sign, so -0.001 is written 0.00.
INSTANTIATE_TEST_SUITE_P(Cases, DecimalRounding,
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
                             RoundingCase{"BinaryJustBelowTheTie", 1.005, 2, kAllDigits, "1.00"},
                             RoundingCase{"CarryIntoTheIntegerPart", 999.995, 2, kAllDigits, "1000.00"},
                             RoundingCase{"NegativeRoundingToZeroHasNoSign", -0.001, 2, kAllDigits, "0.00"},
                             RoundingCase{"Zero", 0.0, 2, kAllDigits, "0.00"},
                             RoundingCase{"NoDecimals", 2.5, 0, kAllDigits, "3"},
                             RoundingCase{"LargeStaysFixedPoint", 1234567.125, 2, kAllDigits, "1234567.13"}),
                         [](const ::testing::TestParamInfo<RoundingCase>& info) {
                             // This text becomes part of the test's name, where gtest accepts only
                             // letters, digits and underscores and no duplicates.
                             return std::string(info.param.name);
                         });

}  // namespace
