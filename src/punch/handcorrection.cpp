/*
 * Recognises hand corrections in a punch day, once as a test on values in memory and once as a
 * condition for the store; the two must stay in step.
 */
#include "punch/handcorrection.h"

namespace chronodex::punch {

bool setByHand(const db::Value& v) {
    return !v.isBlank() && v.toDouble() != 0;
}

db::Condition handCorrected(const db::TableDef& punchDays) {
    db::Condition any;
    for (std::size_t i = 0; i < kHandSetFields.size(); ++i) {
        const QString& name = punchDays.fields[kHandSetFields[i]].name;
        // Blank and 0 are both excluded, so a stored 0 counts as not keyed.
        const db::Condition keyed = db::Condition::compare(name, db::Condition::Op::Ne, db::Value()) &&
                                    db::Condition::compare(name, db::Condition::Op::Ne, db::Value(0));
        any = i == 0 ? keyed : (any || keyed);
    }
    return any;
}

QString handSetText(const db::TableDef& def, const db::Value* values) {
    QString text;
    // Values are indexed by place in kHandSetFields, names by field number.
    for (std::size_t i = 0; i < kHandSetFields.size(); ++i)
        if (setByHand(values[i]))
            text += (text.isEmpty() ? QString() : QStringLiteral(" ")) + def.fields[kHandSetFields[i]].name +
                    QLatin1Char('=') + QString::number(values[i].toDouble());
    return text;
}

}  // namespace chronodex::punch
