/*
 * Runs calculator lines through evaluateLine and checks the number, its decimal and h:mm forms,
 * and the message for a line that cannot be worked out. Values are in hours, so 7:45 and 7,75 are
 * the same number and differ only in hadTime.
 */
#include <gtest/gtest.h>

#include "tools/hourscalculator.h"

using namespace chronodex::tools;

namespace {

// hadTime is true when a time in h:mm form stands anywhere in the line, even if the other operand
// is a plain number, as in 5 * 7:30.
struct LineCase {
    const char* line;
    double value;
    bool hadTime;
    const char* decimal;  // in French (Canada): decimal comma
    const char* hours;
};

class CalculatorLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(CalculatorLines, GiveDecimalAndHoursForms) {
    const LineCase c = GetParam();
    const CalcResult r = evaluateLine(QString::fromUtf8(c.line));
    ASSERT_TRUE(r.ok) << c.line << ": " << qPrintable(r.error);
    // A tolerance is needed because minutes are fractions of an hour: 0:20 is a third, which a
    // double cannot hold exactly.
    EXPECT_NEAR(r.value, c.value, 1e-9) << c.line;
    EXPECT_EQ(r.hadTime, c.hadTime) << c.line;
    const QLocale french(QLocale::French, QLocale::Canada);
    EXPECT_EQ(decimalText(r.value, french), QString::fromUtf8(c.decimal)) << c.line;
    EXPECT_EQ(hoursText(r.value), QString::fromUtf8(c.hours)) << c.line;
}

INSTANTIATE_TEST_SUITE_P(Table, CalculatorLines,
                         ::testing::Values(LineCase{"7:30 + 8:15 - 0:45", 15.0, true, "15", "15:00"},
                                           LineCase{"7:45", 7.75, true, "7,75", "7:45"},
                                           LineCase{"7.75", 7.75, false, "7,75", "7:45"},
                                           LineCase{"7,75", 7.75, false, "7,75", "7:45"},
                                           LineCase{"0:20", 1.0 / 3.0, true, "0,3333", "0:20"},
                                           LineCase{"8:00 - 8:30", -0.5, true, "-0,5", "-0:30"},
                                           LineCase{"23:45 + 0:30", 24.25, true, "24,25", "24:15"},
                                           LineCase{"37,5 * 15,25", 571.875, false, "571,875", "571:53"},
                                           LineCase{"2 + 3 * 4", 14.0, false, "14", "14:00"},
                                           LineCase{"(2 + 3) × 4", 20.0, false, "20", "20:00"},
                                           LineCase{"40 ÷ 5 - -1", 9.0, false, "9", "9:00"},
                                           LineCase{"5 * 7:30", 37.5, true, "37,5", "37:30"},
                                           LineCase{"1:59 + 0:01", 2.0, true, "2", "2:00"},
                                           LineCase{"10 / 3", 10.0 / 3.0, false, "3,3333", "3:20"}));

struct BadLine {
    const char* line;
    const char* error;
};

class CalculatorErrors : public ::testing::TestWithParam<BadLine> {};

TEST_P(CalculatorErrors, NameWhatWasWrong) {
    const CalcResult r = evaluateLine(QString::fromUtf8(GetParam().line));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, QString::fromUtf8(GetParam().error));
}

// Minutes need two digits below 60 and hours cannot be left out, so 7:5, 7:75 and :30 are refused
// with the faulty piece quoted. 8 / (2 - 2) shows that a divisor is tested by its computed value.
INSTANTIATE_TEST_SUITE_P(
    Table, CalculatorErrors,
    ::testing::Values(BadLine{"", "Entrez un calcul, par exemple 7:30 + 8:15."},
                      BadLine{"7:75", "« 7:75 » n'est pas une durée h:mm (minutes de 00 à 59)."},
                      BadLine{"7:5", "« 7:5 » n'est pas une durée h:mm (minutes de 00 à 59)."},
                      BadLine{":30", "« :30 » n'est pas une durée h:mm (minutes de 00 à 59)."},
                      BadLine{"8 / 0", "Division par zéro."}, BadLine{"8 / (2 - 2)", "Division par zéro."},
                      BadLine{"8 +", "Le calcul est incomplet."},
                      BadLine{"(8 + 1", "Il manque une parenthèse fermante."},
                      BadLine{"8 h", "Caractère inattendu « h »."},
                      BadLine{"8 = 1", "Caractère inattendu « = »."}));

}  // namespace
