/*
 * Decides whether a value can go into a table field and rewrites it in the form the field's type
 * holds. fitValue lets a blank through first; after that each case tests the kind of value held
 * before any limit on it. The value is replaced only once those tests have passed, so a refused
 * one stays as the caller gave it. The two functions before it supply the rounding for Time and
 * the character scan for Alpha.
 */
#include "valuefit.h"

#include "enginemessages.h"

#include <cmath>
#include <limits>

namespace chronodex::db {

// A day has 86400000 milliseconds. The result can reach a full day: 0.999999999 gives about
// 86399999.9, which rounds up and returns 1.0.
double roundTimeToMillisecond(double days) {
    return std::round(days * 86400000.0) / 86400000.0;
}

qsizetype firstControlCharacter(QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x20 || c == 0x7f)
            return i;
    }
    return -1;
}

DbError fitValue(const TableDef& table, int field, Value& value, FitPurpose purpose) {
    if (value.isBlank())
        return {};
    const FieldDef& def = table.fields[field];
    const auto refuse = [&](const QString& why) {
        return DbError{DbError::Code::ValueDoesNotFit,
                       messages::valueDoesNotFit(def.name, table.fileName, why)};
    };
    const auto wrongKind = [&]() {
        return refuse(messages::wrongKind(value.debugText(), fieldTypeName(def.type, def.size)));
    };
    switch (def.type) {
        case FieldType::Alpha: {
            if (!value.isText())
                return wrongKind();
            const QString text = value.toText();
            if (text.size() > def.size)
                return refuse(messages::textTooLong(int(text.size()), def.size));
            // The length was tested first, so a text that breaks both rules is reported as too
            // long. The index found counts from 0, the position in the message from 1.
            const qsizetype control = purpose == FitPurpose::Store ? firstControlCharacter(text) : -1;
            if (control >= 0)
                return refuse(messages::controlCharacter(text[control].unicode(), control + 1));
            return {};
        }
        case FieldType::Long:
        case FieldType::Short: {
            std::int64_t v = 0;
            if (value.isInteger()) {
                v = value.toInt();
            } else if (value.isDouble() && std::isfinite(value.toDouble()) &&
                       value.toDouble() == std::trunc(value.toDouble()) &&
                       std::abs(value.toDouble()) < 1e18) {
                // The limits above keep this cast inside 64 bits. 3.0 becomes 3, 3.5 is refused as
                // a wrong kind, and 1e12 passes here but fails the range test below.
                v = static_cast<std::int64_t>(value.toDouble());
            } else {
                return wrongKind();
            }
            const bool isShort = def.type == FieldType::Short;
            const std::int64_t low =
                isShort ? std::numeric_limits<std::int16_t>::min() : std::numeric_limits<std::int32_t>::min();
            const std::int64_t high =
                isShort ? std::numeric_limits<std::int16_t>::max() : std::numeric_limits<std::int32_t>::max();
            if (v < low || v > high)
                return refuse(
                    messages::outsideRange(QString::number(v), QString::number(low), QString::number(high)));
            value = Value(v);
            return {};
        }
        case FieldType::Number:
            if (!value.isInteger() && !value.isDouble())
                return wrongKind();
            if (!std::isfinite(value.toDouble()))
                return refuse(messages::notFinite());
            value = Value(value.toDouble());
            return {};
        case FieldType::Time: {
            if (!value.isInteger() && !value.isDouble())
                return wrongKind();
            const double t = roundTimeToMillisecond(value.toDouble());
            // The rounded time is what is tested, so 0.999999999, now 1.0, is refused rather than
            // stored as a full day. The message shows the time as it was given.
            if (!std::isfinite(t) || t < 0.0 || t >= 1.0)
                return refuse(messages::notTimeOfDay(value.toDouble()));
            value = Value(t);
            return {};
        }
        case FieldType::Date:
            if (!value.isDate())
                return wrongKind();
            // An invalid QDate does not get this far: Value holds it as a blank, which was
            // accepted at the top.
            if (value.toDate().year() < 1 || value.toDate().year() > 9999)
                return refuse(messages::notDate(value.debugText()));
            return {};
        case FieldType::Logical:
            if (value.isBool())
                return {};
            // The integers 0 and 1 turn into false and true; 2, or the double 1.0, is a wrong
            // kind.
            if (value.isInteger() && (value.toInt() == 0 || value.toInt() == 1)) {
                value = Value(value.toInt() == 1);
                return {};
            }
            return wrongKind();
    }
    return {};
}

}  // namespace chronodex::db
