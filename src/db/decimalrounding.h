#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringView>
#include <optional>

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

// The workstation's decimal separator: the first character of the system locale's decimal
// point, as the reports print numbers; '.' when the locale gives none. The windows show and read
// every number with it, so that a field, a grid, the punch window and a report agree.
QChar workstationDecimalSeparator();
// Fixes the separator for the rest of the run (a null character gives the system's back): tests
// use it so that they give the same answer whatever the machine's locale.
void setWorkstationDecimalSeparator(QChar separator);
// decimalString with the workstation's separator: what the windows show ("12,50" in French).
QString workstationDecimalString(double value, int decimals);
// A number typed in a window: digits with one decimal separator, the workstation's or '.'
// (the numeric keypad's, whatever the locale), an optional leading minus and surrounding
// blanks. Nothing when the text is no such number; grouping is not accepted.
std::optional<double> readWorkstationDecimal(QStringView text);

}  // namespace chronodex::db
