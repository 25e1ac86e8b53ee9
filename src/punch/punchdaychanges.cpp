/*
 * Turns two versions of a record into the list of fields that differ, as text for the journal.
 * fieldChanges() compares raw values first, then their journalText(), so differences lost in
 * formatting are dropped.
 */
#include "punchdaychanges.h"

#include <QTime>
#include <cmath>

namespace chronodex::punch {

QString journalText(const db::FieldDef& field, const db::Value& value) {
    if (value.isBlank())
        return {};
    switch (field.type) {
        case db::FieldType::Time:
            // Times are fractions of a day: 0.5 gives 43200000 ms, 12:00:00. The modulo brings
            // 1.0, or a value rounded up to it, back to 00:00:00.
            return QTime::fromMSecsSinceStartOfDay(int(std::lround(value.toDouble() * 86400000.0)) % 86400000)
                .toString(QStringLiteral("HH:mm:ss"));
        case db::FieldType::Date:
            return value.toDate().toString(Qt::ISODate);
        case db::FieldType::Logical:
            return value.toBool() ? QStringLiteral("Oui") : QStringLiteral("Non");
        case db::FieldType::Number: {
            // Hours to four decimals: a value computed again to the same hours is no change.
            QString text = QString::number(value.toDouble(), 'f', 4);
            // 7.5 goes from "7.5000" to "7.5", and 8 from "8.0000" through "8." to "8".
            while (text.endsWith(QLatin1Char('0')))
                text.chop(1);
            if (text.endsWith(QLatin1Char('.')))
                text.chop(1);
            // A tiny negative such as -0.00001 prints as "-0.0000" and is trimmed to "-0".
            return text == QLatin1String("-0") ? QStringLiteral("0") : text;
        }
        case db::FieldType::Long:
        case db::FieldType::Short:
            return QString::number(value.toInt());
        default:
            return value.toText();
    }
}

QList<tables::FieldChange> fieldChanges(const db::TableDef& table, const QList<db::Value>& before,
                                        const QList<db::Value>& after) {
    QList<tables::FieldChange> out;
    for (int f = 0; f < table.fields.size() && f < after.size(); ++f) {
        // Fields missing from a short or empty old record compare as blank.
        const db::Value old = f < before.size() ? before[f] : db::Value();
        if (old == after[f])
            continue;
        const QString a = journalText(table.fields[f], old);
        const QString b = journalText(table.fields[f], after[f]);
        // Two values that read alike (1 and 1.0) are no change a clerk could see.
        if (a != b)
            out.append({table.fields[f].name, a, b});
    }
    return out;
}

}  // namespace chronodex::punch
