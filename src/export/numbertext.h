#pragma once

#include <QChar>
#include <QLocale>
#include <QString>

#include "db/decimalrounding.h"

namespace chronodex::exporting {

// Numbers as the payroll files and result lines write them. The separators are those of the
// workstation's regional settings unless a caller (a test) fixes them, so that the same export
// gives the same bytes everywhere.
class NumberText {
public:
    NumberText();  // the workstation's separators
    NumberText(QChar decimalSeparator, QChar groupSeparator)
        : m_decimal(decimalSeparator), m_group(groupSeparator) {}
    static NumberText fromLocale(const QLocale& locale);

    QChar decimalSeparator() const { return m_decimal; }
    QChar groupSeparator() const { return m_group; }

    // Hours of a payroll record: rounded to four significant digits, then to two decimals (each
    // on decimal digits, half away from zero), written in fixed point with two decimals: 7.25,
    // 40.00, 123.50, 1235.00, 12350.00, 4.5646666 gives 4.57. Never in exponent notation.
    QString hours(double value) const;
    // Two decimals, as the result lines print their totals ("%f").
    QString twoDecimals(double value) const;
    // "00000.00": two decimals, at least five digits before the separator.
    QString zeroPadded(double value, int integerDigits) const;
    // "#,0.00;-#,0.00": two decimals, thousands grouped.
    QString grouped(double value) const;

private:
    QChar m_decimal;
    QChar m_group;
};

// An integer with at least `digits` digits ("00": 5 gives 05, 123 stays 123, -5 gives -05).
QString zeroPaddedNumber(qint64 value, int digits);

// The rounding of every payroll file, shared with the dBASE writer.
using db::roundDecimal;
using db::RoundedDecimal;

}  // namespace chronodex::exporting
