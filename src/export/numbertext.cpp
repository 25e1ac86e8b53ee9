/*
 * Writes numbers as text for the payroll files and result lines. The NumberText methods round with
 * roundDecimal first and pass the decimal digits to fixedText, which places sign, zeros and
 * separators, so no floating-point formatting takes part. Only grouped passes a group separator.
 */
#include "numbertext.h"

namespace chronodex::exporting {

namespace {

// Splits `digits` (value * 10^decimals) into integer and fraction parts.
QString fixedText(const RoundedDecimal& r, int decimals, int minIntegerDigits, QChar decimalSeparator,
                  QChar groupSeparator) {
    QByteArray all = r.digits;
    // Zeros in front guarantee an integer part to split off: digits "5" with 2 decimals and 1
    // integer digit become "005", written 0.05.
    if (all.size() < decimals + minIntegerDigits)
        all.prepend(QByteArray(decimals + minIntegerDigits - all.size(), '0'));
    const QByteArray integerPart = all.left(all.size() - decimals);
    const QByteArray fraction = all.right(decimals);
    QString out;
    // Without digits there is no sign, which keeps out -0.00.
    if (r.negative && !r.digits.isEmpty())
        out += QLatin1Char('-');
    for (int i = 0; i < integerPart.size(); ++i) {
        // Counts from the right: 7 digits get a separator before index 1 and index 4, as in
        // 1,234,567. A null separator turns grouping off.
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

NumberText::NumberText()
    : NumberText(firstCharacter(QLocale::system().decimalPoint(), '.'),
                 firstCharacter(QLocale::system().groupSeparator(), ',')) {}

QString zeroPaddedNumber(qint64 value, int digits) {
    // The magnitude is padded before the sign is added; padding the signed text would turn -5 into
    // 0-5.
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
    return fixedText(roundDecimal(value, 2), 2, 1, m_decimal, QChar());
}

QString NumberText::zeroPadded(double value, int integerDigits) const {
    return fixedText(roundDecimal(value, 2), 2, integerDigits, m_decimal, QChar());
}

QString NumberText::grouped(double value) const {
    return fixedText(roundDecimal(value, 2), 2, 1, m_decimal, m_group);
}

}  // namespace chronodex::exporting
