/*
 * Turns a field type into its display name and a held variant value into the type a caller wants.
 * The conversions probe the variant and fall back to zero, false or empty text for a type they
 * have no branch for, so that result alone does not prove a real zero.
 */
#include "value.h"

#include "fieldtype.h"

namespace chronodex::db {

QString fieldTypeName(FieldType type, int size) {
    switch (type) {
        case FieldType::Alpha:
            // Only this type uses size: 20 gives "A(20)".
            return QStringLiteral("A(%1)").arg(size);
        case FieldType::Long:
            return QStringLiteral("Long");
        case FieldType::Short:
            return QStringLiteral("Short");
        case FieldType::Number:
            return QStringLiteral("Number");
        case FieldType::Date:
            return QStringLiteral("Date");
        case FieldType::Time:
            return QStringLiteral("Time");
        case FieldType::Logical:
            return QStringLiteral("Logical");
    }
    return {};
}

std::int64_t Value::convertedInt() const {
    // The cast truncates toward zero: 2.9 gives 2 and -2.9 gives -2.
    if (auto p = std::get_if<double>(&m_v))
        return static_cast<std::int64_t>(*p);
    if (auto p = std::get_if<bool>(&m_v))
        return *p ? 1 : 0;
    return 0;
}

double Value::convertedDouble() const {
    if (auto p = std::get_if<std::int64_t>(&m_v))
        return static_cast<double>(*p);
    return 0.0;
}

bool Value::toBool() const {
    if (auto p = std::get_if<bool>(&m_v))
        return *p;
    if (auto p = std::get_if<std::int64_t>(&m_v))
        return *p != 0;
    return false;
}

// Does not format: a number or date gives empty text here.
QString Value::toText() const {
    if (auto p = std::get_if<QString>(&m_v))
        return *p;
    return {};
}

QString Value::debugText() const {
    if (isBlank())
        return {};
    if (auto p = std::get_if<std::int64_t>(&m_v))
        return QString::number(*p);
    // Fifteen significant digits hide binary rounding, so 0.1 + 0.2 prints as 0.3.
    if (auto p = std::get_if<double>(&m_v))
        return QString::number(*p, 'g', 15);
    if (auto p = std::get_if<bool>(&m_v))
        return *p ? QStringLiteral("True") : QStringLiteral("False");
    if (auto p = std::get_if<QDate>(&m_v))
        return p->toString(Qt::ISODate);
    return toText();
}

}  // namespace chronodex::db
