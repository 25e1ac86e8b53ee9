#include "decimalrounding.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace chronodex::db {

namespace {

// Eighteen significant digits tell every double apart, so the rounding below works on the
// value's own decimal digits rather than on a second binary approximation.
constexpr int kExactDigits = 18;

// Rounds the digit string `mantissa` (first digit at 10^exponent) half away from zero to its
// first `keep` digits; a carry out of the first digit raises the exponent.
void roundMantissa(QByteArray& mantissa, int& exponent, int keep) {
    if (keep >= mantissa.size())
        return;
    if (keep < 0) {
        mantissa.clear();
        return;
    }
    const bool up = mantissa[keep] >= '5';
    mantissa.truncate(keep);
    if (!up)
        return;
    int i = int(mantissa.size()) - 1;
    while (i >= 0 && mantissa[i] == '9')
        mantissa[i--] = '0';
    if (i >= 0) {
        mantissa[i] = char(mantissa[i] + 1);
    } else {
        mantissa.prepend('1');  // 9.999 -> 10.00: one more integer digit
        ++exponent;
    }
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

    // Settled to nine decimals first, so that the noise that binary arithmetic leaves far below
    // the hundredth (2.675 held as 2.67499999999999982, a sum of days that lands a hair on
    // either side of 57.895 depending on the order it was added in) never decides a tie.
    if (decimals < kSettledDecimals)
        roundMantissa(mantissa, exponent, exponent + 1 + kSettledDecimals);
    if (significant > 0 && !mantissa.isEmpty())
        roundMantissa(mantissa, exponent, significant);
    // The digit at 10^-decimals is the (exponent + 1 + decimals)-th.
    roundMantissa(mantissa, exponent, exponent + 1 + decimals);
    if (mantissa.isEmpty())
        return out;
    // mantissa's last digit stands at 10^(exponent + 1 - size); scale to 10^-decimals.
    const int zeros = exponent + 1 - int(mantissa.size()) + decimals;
    if (zeros > 0)
        mantissa.append(QByteArray(zeros, '0'));
    qsizetype lead = 0;
    while (lead < mantissa.size() && mantissa[lead] == '0')
        ++lead;
    out.digits = mantissa.mid(lead);
    return out;
}

QByteArray decimalText(const RoundedDecimal& r, int decimals) {
    QByteArray all = r.digits;
    if (all.size() < decimals + 1)
        all.prepend(QByteArray(decimals + 1 - all.size(), '0'));
    QByteArray out;
    if (r.negative && !r.digits.isEmpty())
        out += '-';
    out += all.left(all.size() - decimals);
    if (decimals > 0)
        out += '.' + all.right(decimals);
    return out;
}

QString decimalString(double value, int decimals) {
    return QString::fromLatin1(decimalText(roundDecimal(value, decimals), decimals));
}

namespace {

QChar& fixedSeparator() {
    static QChar separator;
    return separator;
}

}  // namespace

QChar workstationDecimalSeparator() {
    if (!fixedSeparator().isNull())
        return fixedSeparator();
    const QString point = QLocale::system().decimalPoint();
    return point.isEmpty() ? QLatin1Char('.') : point.at(0);
}

void setWorkstationDecimalSeparator(QChar separator) {
    fixedSeparator() = separator;
}

QString workstationDecimalString(double value, int decimals) {
    QString text = decimalString(value, decimals);
    text.replace(QLatin1Char('.'), workstationDecimalSeparator());
    return text;
}

std::optional<double> readWorkstationDecimal(QStringView text) {
    QString plain = text.trimmed().toString();
    const QChar separator = workstationDecimalSeparator();
    if (separator != QLatin1Char('.'))
        plain.replace(separator, QLatin1Char('.'));
    static const QRegularExpression number(QStringLiteral("^-?([0-9]+([.][0-9]*)?|[.][0-9]+)$"));
    if (!number.match(plain).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = plain.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

}  // namespace chronodex::db
