#include "numbertext.h"

#include <cmath>
#include <cstdio>

namespace chronodex::exporting {

namespace {

// Seventeen digits after the point: every double is told apart, and the rounding below works
// on the value's own decimal digits rather than on a second binary approximation.
constexpr int kExactDigits = 18;

// Splits `digits` (value * 10^decimals) into integer and fraction parts.
QString fixedText(const RoundedDecimal& r, int decimals, int minIntegerDigits, QChar decimalSeparator,
                  QChar groupSeparator) {
    QByteArray all = r.digits;
    if (all.size() < decimals + minIntegerDigits)
        all.prepend(QByteArray(decimals + minIntegerDigits - all.size(), '0'));
    const QByteArray integerPart = all.left(all.size() - decimals);
    const QByteArray fraction = all.right(decimals);
    QString out;
    if (r.negative && !r.digits.isEmpty())
        out += QLatin1Char('-');
    for (int i = 0; i < integerPart.size(); ++i) {
        if (!groupSeparator.isNull() && i > 0 && (integerPart.size() - i) % 3 == 0)
            out += groupSeparator;
        out += QLatin1Char(integerPart[i]);
    }
    if (decimals > 0)
        out += decimalSeparator + QString::fromLatin1(fraction);
    return out;
}

// A locale's separator is a text; the files take its first character.
QChar firstCharacter(const QString& text, char fallback) {
    return text.isEmpty() ? QChar(QLatin1Char(fallback)) : text.at(0);
}

}  // namespace

RoundedDecimal roundDecimal(double value, int decimals, int significant) {
    RoundedDecimal out;
    if (!std::isfinite(value) || value == 0)
        return out;
    out.negative = value < 0;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*e", kExactDigits - 1, std::fabs(value));
    // buffer: "d.ddddddddddddddddde[+-]xx"
    QByteArray mantissa;
    mantissa += buffer[0];
    mantissa += QByteArray(buffer + 2, kExactDigits - 1);
    int exponent = std::atoi(buffer + kExactDigits + 2);

    const int keep = std::min(significant, exponent + 1 + decimals);
    if (keep < 0)
        return out;
    QByteArray kept = mantissa.left(keep);
    if (keep < kExactDigits && mantissa[keep] >= '5') {
        int i = int(kept.size()) - 1;
        while (i >= 0 && kept[i] == '9')
            kept[i--] = '0';
        if (i >= 0) {
            kept[i] = char(kept[i] + 1);
        } else {
            kept.prepend('1');  // 9.999 -> 10.00: one more integer digit
            ++exponent;
        }
    }
    // kept's last digit stands at 10^(exponent + 1 - kept.size()); scale to 10^-decimals.
    const int zeros = exponent + 1 - int(kept.size()) + decimals;
    if (zeros > 0)
        kept.append(QByteArray(zeros, '0'));
    int lead = 0;
    while (lead < kept.size() && kept[lead] == '0')
        ++lead;
    out.digits = kept.mid(lead);
    return out;
}

NumberText::NumberText()
    : NumberText(firstCharacter(QLocale::system().decimalPoint(), '.'),
                 firstCharacter(QLocale::system().groupSeparator(), ',')) {}

QString zeroPaddedNumber(qint64 value, int digits) {
    const QString magnitude =
        QString::number(value < 0 ? -value : value).rightJustified(digits, QLatin1Char('0'));
    return value < 0 ? QLatin1Char('-') + magnitude : magnitude;
}

NumberText NumberText::fromLocale(const QLocale& locale) {
    return NumberText(firstCharacter(locale.decimalPoint(), '.'),
                      firstCharacter(locale.groupSeparator(), ','));
}

QString NumberText::hours(double value) const {
    return fixedText(roundDecimal(value, 2, 4), 2, 1, m_decimal, QChar());
}

QString NumberText::twoDecimals(double value) const {
    return fixedText(roundDecimal(value, 2, 15), 2, 1, m_decimal, QChar());
}

QString NumberText::zeroPadded(double value, int integerDigits) const {
    return fixedText(roundDecimal(value, 2, 15), 2, integerDigits, m_decimal, QChar());
}

QString NumberText::grouped(double value) const {
    return fixedText(roundDecimal(value, 2, 15), 2, 1, m_decimal, m_group);
}

}  // namespace chronodex::exporting
