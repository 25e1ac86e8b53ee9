/*
 * Works out one typed line of arithmetic and formats the result. The parser makes a single pass
 * over the text: sums call products, products call signs and parentheses, and these call operands,
 * so precedence follows from the nesting. All levels share the position and the first error
 * recorded, which ends the loops; values returned after that mean nothing and are dropped at the
 * end. Durations become decimal hours as they are read, so the arithmetic sees plain doubles.
 */
#include "hourscalculator.h"

#include <cmath>

namespace chronodex::tools {

namespace {

// A recursive-descent reader of one line; every failure names what was wrong.
class Parser {
public:
    explicit Parser(const QString& text) : m_text(text) {}

    CalcResult run() {
        CalcResult r;
        skipSpaces();
        if (atEnd()) {
            r.error = QStringLiteral("Entrez un calcul, par exemple 7:30 + 8:15.");
            return r;
        }
        const double v = expression();
        skipSpaces();
        // Text left after a complete expression is an error too: in "7 8" reading stops before the
        // 8. An error already recorded is kept.
        if (m_error.isEmpty() && !atEnd())
            m_error = QStringLiteral("Caractère inattendu « %1 ».").arg(m_text.at(m_pos));
        if (!m_error.isEmpty()) {
            r.error = m_error;
            return r;
        }
        r.ok = true;
        r.value = v;
        r.hadTime = m_hadTime;
        return r;
    }

private:
    bool atEnd() const { return m_pos >= m_text.size(); }
    QChar peek() const { return atEnd() ? QChar() : m_text.at(m_pos); }
    void skipSpaces() {
        while (!atEnd() && peek().isSpace())
            ++m_pos;
    }
    // Skips spaces, then consumes one character if it is in the list. At the end of the text peek
    // gives a null character, which matches no operator.
    bool take(std::initializer_list<char16_t> chars) {
        skipSpaces();
        for (char16_t c : chars) {
            if (peek() == QChar(c)) {
                ++m_pos;
                return true;
            }
        }
        return false;
    }

    double expression() {
        double v = term();
        // Folding from left to right makes 10 - 3 - 2 equal 5.
        while (m_error.isEmpty()) {
            if (take({u'+'}))
                v += term();
            else if (take({u'-', u'\u2212'}))
                v -= term();
            else
                break;
        }
        return v;
    }

    double term() {
        double v = factor();
        while (m_error.isEmpty()) {
            if (take({u'*', u'\u00d7', u'x', u'X'})) {
                v *= factor();
            } else if (take({u'/', u'\u00f7'})) {
                const double d = factor();
                if (m_error.isEmpty() && d == 0) {
                    m_error = QStringLiteral("Division par zéro.");
                    return 0;
                }
                v /= d;
            } else {
                break;
            }
        }
        return v;
    }

    double factor() {
        // The sign calls factor again, so "2 * -3" and "--2" are accepted.
        if (take({u'-', u'\u2212'}))
            return -factor();
        if (take({u'+'}))
            return factor();
        if (take({u'('})) {
            const double v = expression();
            if (m_error.isEmpty() && !take({u')'}))
                m_error = QStringLiteral("Il manque une parenthèse fermante.");
            return v;
        }
        return operand();
    }

    double operand() {
        skipSpaces();
        const qsizetype start = m_pos;
        while (!atEnd() && peek().isDigit())
            ++m_pos;
        const QString whole = m_text.mid(start, m_pos - start);
        // The colon must follow the digits directly: "7 :30" reads as 7 here, and run then reports
        // the colon.
        if (peek() == u':') {
            ++m_pos;
            const qsizetype minutesStart = m_pos;
            while (!atEnd() && peek().isDigit())
                ++m_pos;
            const QString minutes = m_text.mid(minutesStart, m_pos - minutesStart);
            const QString operandText = m_text.mid(start, m_pos - start);
            // Two digits are required, so "7:5" is refused rather than guessed at. The hours have
            // no upper limit: "125:30" counts as 125.5.
            if (whole.isEmpty() || minutes.size() != 2 || minutes.toInt() > 59) {
                m_error =
                    QStringLiteral("« %1 » n'est pas une durée h:mm (minutes de 00 à 59).").arg(operandText);
                return 0;
            }
            m_hadTime = true;
            return whole.toDouble() + minutes.toInt() / 60.0;
        }
        QString number = whole;
        if (peek() == u'.' || peek() == u',') {
            ++m_pos;
            number += QLatin1Char('.');
            const qsizetype fractionStart = m_pos;
            while (!atEnd() && peek().isDigit())
                ++m_pos;
            number += m_text.mid(fractionStart, m_pos - fractionStart);
        }
        if (number.isEmpty() || number == QLatin1String(".")) {
            m_error = atEnd() ? QStringLiteral("Le calcul est incomplet.")
                              : QStringLiteral("Caractère inattendu « %1 ».").arg(peek());
            return 0;
        }
        return number.toDouble();
    }

    // Held by reference, so the text must outlive the parser; evaluateLine is done with its parser
    // within one statement.
    const QString& m_text;
    qsizetype m_pos = 0;
    bool m_hadTime = false;
    QString m_error;
};

}  // namespace

CalcResult evaluateLine(const QString& line) {
    return Parser(line).run();
}

QString decimalText(double value, const QLocale& locale) {
    const double rounded = std::round(value * 10000) / 10000;
    // A tiny negative value rounds to negative zero; plain 0.0 takes its place so that no "-0"
    // shows.
    QString text = locale.toString(rounded == 0 ? 0.0 : rounded, 'f', 4);
    const QChar point = locale.decimalPoint().at(0);
    while (text.endsWith(QLatin1Char('0')) && text.contains(point))
        text.chop(1);
    if (text.endsWith(point))
        text.chop(1);
    return text;
}

QString hoursText(double hours) {
    // Rounding the total before splitting it carries into the hours: 1.9999 hours is 119.994
    // minutes, so 120 and "2:00", not "1:60". The sign is left off when the minutes round to zero.
    const qint64 minutes = std::llround(std::abs(hours) * 60);
    const QString sign = hours < 0 && minutes > 0 ? QStringLiteral("-") : QString();
    return sign + QStringLiteral("%1:%2").arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace chronodex::tools
