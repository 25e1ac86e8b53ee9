/*
 * Reads a filter text by recursive descent and builds a typed Condition. FilterParser::parse()
 * makes a Parser for one text, which walks it left to right with one method per level of binding:
 * or, and, not, then a comparison or a parenthesis. These methods share the read position m_pos. A
 * refusal travels as a thrown ParseFailure up to parse(), which turns it into a DbError, so the
 * levels between pass no error back.
 */
#include "filterparser.h"

#include "enginemessages.h"

#include "catalogue.h"

namespace chronodex::db {

namespace {

struct ParseFailure {
    QString message;
};

class Parser {
public:
    Parser(const TableDef& table, const DateFormat& dateFormat, const QString& text)
        : m_table(table), m_dateFormat(dateFormat), m_text(text) {}

    // Text left after a whole condition is refused, not ignored: "Num_succ = 1 2" stops at the
    // "2", and a stray ")" ends here too.
    Condition parseAll() {
        Condition c = parseOr();
        skipSpace();
        if (m_pos < m_text.size())
            fail(messages::filterUnexpected(m_text.mid(m_pos)));
        return c;
    }

private:
    [[noreturn]] void fail(const QString& what) const { throw ParseFailure{what}; }

    void skipSpace() {
        while (m_pos < m_text.size() && m_text[m_pos].isSpace())
            ++m_pos;
    }

    // A word (letters, digits, underscore) at the current position, without consuming it.
    QString peekWord() {
        skipSpace();
        int end = m_pos;
        while (end < m_text.size() && (m_text[end].isLetterOrNumber() || m_text[end] == '_'))
            ++end;
        return m_text.mid(m_pos, end - m_pos);
    }

    // Compares the whole word, so a name such as "order" is not taken for "or". When it returns
    // false, only spaces have been passed and the word is still there for the next method.
    bool takeKeyword(const char* word) {
        const QString w = peekWord();
        if (w.compare(QLatin1String(word), Qt::CaseInsensitive) != 0)
            return false;
        m_pos += w.size();
        return true;
    }

    bool takeChar(QChar c) {
        skipSpace();
        if (m_pos < m_text.size() && m_text[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }

    // The loosest level: "a or b and c" groups as a or (b and c), because parseAnd() takes the
    // "and" before this loop looks for another "or".
    Condition parseOr() {
        Condition c = parseAnd();
        while (takeKeyword("or"))
            c = Condition::either(c, parseAnd());
        return c;
    }

    Condition parseAnd() {
        Condition c = parseNot();
        while (takeKeyword("and"))
            c = Condition::both(c, parseNot());
        return c;
    }

    // Calls itself, so "not not a" works. It binds tighter than "and": "not a and b" negates a
    // alone.
    Condition parseNot() {
        if (takeKeyword("not"))
            return Condition::negate(parseNot());
        return parsePrimary();
    }

    std::optional<Condition::Op> takeOperator() {
        skipSpace();
        // Two-character operators must stay ahead of their first characters: with "<" tried first,
        // "<=5" would leave "=5" to be read as the value.
        static const std::pair<const char*, Condition::Op> ops[] = {
            {"<>", Condition::Op::Ne}, {"<=", Condition::Op::Le}, {">=", Condition::Op::Ge},
            {"=", Condition::Op::Eq},  {"<", Condition::Op::Lt},  {">", Condition::Op::Gt}};
        for (const auto& [text, op] : ops) {
            if (m_text.mid(m_pos).startsWith(QLatin1String(text))) {
                m_pos += int(qstrlen(text));
                return op;
            }
        }
        return std::nullopt;
    }

    // True and False are tested before the field names, so a field of either name could not be
    // reached. The field's name goes into the condition as the table spells it, not as the text
    // does.
    Condition parsePrimary() {
        if (takeChar('(')) {
            Condition c = parseOr();
            if (!takeChar(')'))
                fail(messages::filterMissingParenthesis());
            return c;
        }
        const QString word = peekWord();
        // No word here means either the text ran out, as after "Num_succ = 1 and", or a character
        // that starts no operand, as in "= 3".
        if (word.isEmpty())
            fail(m_pos < m_text.size() ? messages::filterUnexpected(m_text.mid(m_pos))
                                       : messages::filterIncomplete());
        if (word.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
            m_pos += word.size();
            // A default Condition accepts every record; False is its negation.
            return Condition();
        }
        if (word.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
            m_pos += word.size();
            return Condition::negate(Condition());
        }
        const int field = m_table.fieldIndex(word);
        if (field < 0)
            fail(messages::filterUnknownField(word, m_table.fileName));
        m_pos += word.size();
        const FieldDef& def = m_table.fields[field];
        const auto op = takeOperator();
        // A field standing alone is a condition only when it is logical, as in "not cexclure".
        if (!op) {
            if (def.type != FieldType::Logical)
                fail(messages::filterNeedsComparison(def.name));
            return Condition::field(def.name);
        }
        return Condition::compare(def.name, *op, readValue(def));
    }

    // The raw text of a value: a quoted text (with '' for a quote) or everything up to a space
    // or a parenthesis.
    QString takeRawValue(bool* quoted) {
        skipSpace();
        if (m_pos >= m_text.size())
            fail(messages::filterMissingValue());
        *quoted = m_text[m_pos] == '\'';
        if (*quoted) {
            QString out;
            ++m_pos;
            while (true) {
                if (m_pos >= m_text.size())
                    fail(messages::filterUnterminatedText());
                if (m_text[m_pos] == '\'') {
                    // A doubled quote is tested before the closing one: 'l''an' gives l'an, while
                    // a single quote ends the text.
                    if (m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '\'') {
                        out += '\'';
                        m_pos += 2;
                        continue;
                    }
                    ++m_pos;
                    return out;
                }
                out += m_text[m_pos++];
            }
        }
        // Stopping at ")" leaves it for parsePrimary() to close its group. The result can be
        // empty, as in "Num_succ = )"; readValue() then refuses it as no whole number.
        const int start = m_pos;
        while (m_pos < m_text.size() && !m_text[m_pos].isSpace() && m_text[m_pos] != ')' &&
               m_text[m_pos] != '(')
            ++m_pos;
        return m_text.mid(start, m_pos - start);
    }

    // The field's type decides how the raw text is read. Quotes are required for Alpha alone; the
    // other types ignore them, so '12' and 12 give the same number.
    Value readValue(const FieldDef& def) {
        bool quoted = false;
        const QString raw = takeRawValue(&quoted);
        const auto bad = [&](const char* kind) {
            fail(messages::filterWrongKind(raw, QLatin1String(kind), def.name));
        };
        switch (def.type) {
            case FieldType::Alpha:
                if (!quoted)
                    fail(messages::filterTextNeedsQuotes(def.name));
                return Value(raw);
            case FieldType::Long:
            case FieldType::Short: {
                bool ok = false;
                const qlonglong v = raw.toLongLong(&ok);
                if (!ok)
                    bad("nombre entier");
                return Value(std::int64_t{v});
            }
            case FieldType::Number: {
                bool ok = false;
                const double v = raw.toDouble(&ok);
                if (!ok)
                    bad("nombre");
                return Value(v);
            }
            case FieldType::Logical:
                if (raw.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
                    return Value(true);
                if (raw.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
                    return Value(false);
                bad("valeur logique");
                return {};  // not reached: bad() throws
            case FieldType::Date: {
                const QDate d = m_dateFormat.parseDate(raw);
                if (!d.isValid())
                    bad("date");
                return Value(d);
            }
            case FieldType::Time: {
                const auto t = DateFormat::parseTime(raw);
                if (!t)
                    bad("heure");
                return Value(*t);
            }
        }
        return {};
    }

    const TableDef& m_table;
    const DateFormat& m_dateFormat;
    const QString& m_text;
    // Index of the first character not yet read; it only moves forward.
    int m_pos = 0;
};

}  // namespace

// The table is kept by reference and must outlive this parser; the date format is a copy.
FilterParser::FilterParser(const TableDef& table, const DateFormat& dateFormat)
    : m_table(table), m_dateFormat(dateFormat) {}

// A refused text returns the same default Condition as an empty one, which accepts every record,
// so callers must look at `error` before using the result. `error` is written only on a refusal
// and must be clear beforehand.
Condition FilterParser::parse(const QString& text, DbError* error) const {
    if (text.trimmed().isEmpty())
        return {};
    try {
        return Parser(m_table, m_dateFormat, text).parseAll();
    } catch (const ParseFailure& f) {
        if (error)
            *error = {DbError::Code::BadFilter, messages::filterRefused(text, m_table.fileName, f.message)};
        return {};
    }
}

}  // namespace chronodex::db
