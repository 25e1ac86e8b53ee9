#pragma once

#include <QByteArray>

namespace chronodex::db {

// A value rounded on its decimal digits: `digits` holds the magnitude times 10^decimals, without
// leading zeros ("" for zero).
struct RoundedDecimal {
    bool negative = false;
    QByteArray digits;
};

// The one rounding of every number a payroll file holds. It works on the value's own decimal
// digits (7.625 and 0.125 are ties, whatever their binary form), half away from zero: first to
// `significant` significant digits, then to `decimals` decimals (4.5646666 with four significant
// digits is 4.565, then 4.57 with two decimals). kAllDigits skips the first step.
constexpr int kAllDigits = 0;
RoundedDecimal roundDecimal(double value, int decimals, int significant = kAllDigits);

// Fixed point with `decimals` decimals, '.' as separator and no grouping: "-12.50", "0.13".
QByteArray decimalText(const RoundedDecimal& rounded, int decimals);

}  // namespace chronodex::db
