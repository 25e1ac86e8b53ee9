#pragma once

#include <QLocale>
#include <QString>

namespace chronodex::tools {

// The calculator's arithmetic: one line such as "7:30 + 8:15 - 0:45" or "37,5 * 15,25" is
// worked out at once. An operand is a decimal number ("7.75" or "7,75") or a duration in hours
// and minutes ("7:45", minutes 0 to 59), which counts as its decimal hours, so hours can be
// added and subtracted and converted both ways: "7:45" gives 7.75 and 7:45; "7.75" the same.
// Operators + - * / (also × and ÷), parentheses and a leading sign.
struct CalcResult {
    bool ok = false;
    double value = 0;      // decimal hours when the line held a duration
    bool hadTime = false;  // the line held at least one "h:mm" operand
    QString error;         // why the line could not be worked out
};

CalcResult evaluateLine(const QString& line);

// Decimal form: at most four decimals, no trailing zeros, the locale's decimal separator.
QString decimalText(double value, const QLocale& locale);
// "h:mm" form: decimal hours rounded to the minute, a sign in front when negative.
QString hoursText(double hours);

}  // namespace chronodex::tools
