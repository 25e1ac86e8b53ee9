/*
 * Turns values into the text a report prints. ValueFormat::format deals with blanks, dates, times
 * and text, and passes what remains to formatNumber, which picks the pattern section for the sign.
 * NumberSection parses that section into prefix, suffix and digit counts, then builds the text
 * from the rounded decimal digits. The parser knows only "." and "," as pattern characters; the
 * separators printed come from NumberStyle.
 */
#include "reportformat.h"

#include <QLocale>
#include <QStringList>
#include <cmath>

#include "db/decimalrounding.h"

namespace chronodex::reports {

NumberStyle NumberStyle::workstation() {
    // QLocale gives the separators as strings; the first character is kept, with a point or a
    // space when the string is empty.
    const QLocale locale = QLocale::system();
    NumberStyle s;
    s.decimal = locale.decimalPoint().isEmpty() ? QLatin1Char('.') : locale.decimalPoint().at(0);
    s.group = locale.groupSeparator().isEmpty() ? QLatin1Char(' ') : locale.groupSeparator().at(0);
    return s;
}

namespace {

bool isPlaceholder(QChar c) {
    return c == QLatin1Char('0') || c == QLatin1Char('#');
}

// One section of a numeric pattern, read once per call (patterns are short).
struct NumberSection {
    QString prefix;
    QString suffix;
    int integerZeros = 0;  // digits always shown before the separator
    int decimalsMin = 0;
    int decimalsMax = 0;
    bool grouped = false;

    // Finds the span from the first placeholder or point to the last one; what lies outside is
    // prefix and suffix. "-#,0.00" gives the prefix "-", one integer zero, two decimals and
    // grouping. A comma before the span starts is plain prefix text.
    explicit NumberSection(const QString& p) {
        int first = -1, last = -1;
        for (int i = 0; i < p.size(); ++i) {
            const QChar c = p[i];
            if (isPlaceholder(c) || ((c == QLatin1Char('.') || c == QLatin1Char(',')) && first >= 0)) {
                if (first < 0)
                    first = i;
                last = i;
            } else if (c == QLatin1Char('.') && first < 0) {
                first = last = i;
            }
        }
        if (first < 0) {
            prefix = p;
            return;
        }
        prefix = p.left(first);
        suffix = p.mid(last + 1);
        bool afterPoint = false;
        for (int i = first; i <= last; ++i) {
            const QChar c = p[i];
            if (c == QLatin1Char('.')) {
                afterPoint = true;
            } else if (c == QLatin1Char(',')) {
                grouped = grouped || !afterPoint;
            } else if (afterPoint) {
                ++decimalsMax;
                // A "0" makes the decimals up to its place compulsory: ".0#" shows one or two,
                // ".#0" always two.
                if (c == QLatin1Char('0'))
                    decimalsMin = decimalsMax;
            } else if (c == QLatin1Char('0')) {
                ++integerZeros;
            }
        }
    }

    // Works on the digits as one whole number scaled by the decimals: 2.675 with two decimals
    // arrives as "268" and is split into "2" and "68". The caller passes the magnitude, since no
    // sign is added here.
    QString format(double magnitude, const NumberStyle& numbers) const {
        // The rounding of every number the suite shows (half away from zero on the decimal
        // digits, 2.675 is 2.68), so that a report and a payroll file never disagree.
        QString digits = QString::fromLatin1(db::roundDecimal(magnitude, decimalsMax).digits);
        if (digits.isEmpty())
            digits = QStringLiteral("0");
        // Zeros in front guarantee a digit before the split: 0.05 with two decimals arrives as "5"
        // and becomes "005", so "0" and "05".
        if (digits.size() <= decimalsMax)
            digits = QString(decimalsMax + 1 - digits.size(), QLatin1Char('0')) + digits;
        QString integer = digits.left(digits.size() - decimalsMax);
        QString decimals = digits.right(decimalsMax);
        // Optional decimals go only while they are trailing zeros: 2.50 under "0.0#" keeps "5".
        while (decimals.size() > decimalsMin && decimals.endsWith(QLatin1Char('0')))
            decimals.chop(1);
        while (integer.size() > 1 && integer.startsWith(QLatin1Char('0')))
            integer.remove(0, 1);
        // Without a "0" before the point a lone zero is dropped, so 0.5 under "##.00" prints
        // ".50".
        if (integer == QLatin1String("0") && integerZeros == 0)
            integer.clear();
        if (integer.size() < integerZeros)
            integer = QString(integerZeros - integer.size(), QLatin1Char('0')) + integer;
        if (grouped) {
            // Runs from the right so that earlier insertions don't shift the places still to come:
            // 1234567 is cut at 4, then at 1. Stopping above 0 avoids a leading separator.
            for (int i = integer.size() - 3; i > 0; i -= 3)
                integer.insert(i, numbers.group);
        }
        QString out = prefix + integer;
        if (!decimals.isEmpty())
            out += numbers.decimal + decimals;
        return out + suffix;
    }
};

}  // namespace

QString formatNumber(double value, const QString& pattern, const NumberStyle& numbers) {
    const QStringList sections = pattern.split(QLatin1Char(';'));
    const NumberSection positive(sections.first());
    const bool negative = value < 0;
    const double magnitude = std::abs(value);
    if (!negative)
        return positive.format(magnitude, numbers);
    // A second section brings its own sign in its prefix, so none is added; with a single section
    // the minus is put in front of the whole text, prefix included.
    if (sections.size() > 1)
        return NumberSection(sections[1]).format(magnitude, numbers);
    const QString text = positive.format(magnitude, numbers);
    // A value that rounds to zero shows no sign.
    const NumberSection probe(sections.first());
    return db::roundDecimal(magnitude, probe.decimalsMax).digits.isEmpty() ? text : QLatin1Char('-') + text;
}

ValueFormat::ValueFormat(const QString& pattern) : m_pattern(pattern) {}

QString ValueFormat::format(const db::Value& value, const NumberStyle& numbers,
                            const db::DateFormat& dates) const {
    if (value.isBlank())
        return {};
    if (m_pattern.isEmpty()) {
        if (value.isDate())
            return dates.formatDate(value.toDate());
        if (value.isDouble())
            return QString::number(value.toDouble());
        return value.isText() ? value.toText() : value.debugText();
    }
    // The two named formats must be tested before the numeric path, which would take their letters
    // for a prefix.
    if (m_pattern == QLatin1String("hh:mm"))
        return db::DateFormat::formatTimeShort(value.toDouble());
    if (m_pattern == QLatin1String("date"))
        return dates.formatDate(value.toDate());
    // Text under a numeric pattern prints unchanged rather than being converted to a number.
    if (value.isText())
        return value.toText();
    return formatNumber(value.toDouble(), m_pattern, numbers);
}

}  // namespace chronodex::reports
