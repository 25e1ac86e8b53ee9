#pragma once

#include <QByteArray>
#include <QString>

namespace chronodex::db {

// A value rounded on its decimal digits: `digits` holds the magnitude times 10^decimals, without
// leading zeros ("" for zero).
struct RoundedDecimal {
    bool negative = false;
    QByteArray digits;
};

// The one rounding of every number a payroll file, a report or a result line shows. It works on
// the value's decimal digits taken to kSettledDecimals decimals, so that 2.675 and a sum of days
// that reaches 57.895 are ties whatever their binary form and the order of the sum, and rounds
// half away from zero: first to `significant` significant digits, then to `decimals` decimals
// (4.5646666 with four significant digits is 4.565, then 4.57 with two decimals; 100.05 is 100.1,
// then 100.10). kAllDigits skips the significant-digit step.
constexpr int kAllDigits = 0;
constexpr int kSettledDecimals = 9;
RoundedDecimal roundDecimal(double value, int decimals, int significant = kAllDigits);

// Fixed point with `decimals` decimals, '.' as separator and no grouping: "-12.50", "0.13".
QByteArray decimalText(const RoundedDecimal& rounded, int decimals);
// The value rounded as above to `decimals` decimals, in that fixed-point form: what the grids and
// edit fields show of hours, so that they agree with the files and reports.
QString decimalString(double value, int decimals);

}  // namespace chronodex::db
