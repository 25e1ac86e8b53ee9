#pragma once

#include <QDate>
#include <QString>
#include <cstdint>
#include <variant>

namespace chronodex::db {

// A field value. A blank field (never set, or cleared) is distinct from 0, false, 00:00 and
// the empty text; Time values are fractions of a day held as doubles.
class Value {
public:
    Value() = default;
    Value(int v) : m_v(std::int64_t{v}) {}
    Value(std::int64_t v) : m_v(v) {}
    Value(double v) : m_v(v) {}
    Value(bool v) : m_v(v) {}
    Value(const QDate& v) : m_v(v.isValid() ? Storage(v) : Storage()) {}
    Value(const QString& v) : m_v(v) {}
    Value(const char* v) : m_v(QString::fromUtf8(v)) {}

    bool isBlank() const { return std::holds_alternative<std::monostate>(m_v); }
    bool isInteger() const { return std::holds_alternative<std::int64_t>(m_v); }
    bool isDouble() const { return std::holds_alternative<double>(m_v); }
    bool isBool() const { return std::holds_alternative<bool>(m_v); }
    bool isDate() const { return std::holds_alternative<QDate>(m_v); }
    bool isText() const { return std::holds_alternative<QString>(m_v); }

    // Readers that never fail: a blank or another kind reads as 0, 0.0, false, an invalid date
    // or the empty text (numbers are converted between integer and double).
    // Inline where the value holds the kind asked for: a write binds every field of every row.
    std::int64_t toInt() const {
        const std::int64_t* i = std::get_if<std::int64_t>(&m_v);
        return i ? *i : convertedInt();
    }
    double toDouble() const {
        const double* d = std::get_if<double>(&m_v);
        return d ? *d : convertedDouble();
    }
    bool toBool() const;
    QDate toDate() const {
        const QDate* d = std::get_if<QDate>(&m_v);
        return d ? *d : QDate();
    }
    QString toText() const;
    // The text held, without a copy; null when the value holds no text.
    const QString* text() const { return std::get_if<QString>(&m_v); }

    // Text for messages and dumps (not the installation's date format).
    QString debugText() const;

    bool operator==(const Value& other) const = default;

private:
    std::int64_t convertedInt() const;
    double convertedDouble() const;

    using Storage = std::variant<std::monostate, std::int64_t, double, bool, QDate, QString>;
    Storage m_v;
};

}  // namespace chronodex::db
