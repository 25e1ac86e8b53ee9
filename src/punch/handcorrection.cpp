#include "punch/handcorrection.h"

namespace chronodex::punch {

bool setByHand(const db::Value& v) {
    return !v.isBlank() && v.toDouble() != 0;
}

QString handSetText(const db::TableDef& def, const db::Value* values) {
    QString text;
    for (std::size_t i = 0; i < kHandSetFields.size(); ++i)
        if (setByHand(values[i]))
            text += (text.isEmpty() ? QString() : QStringLiteral(" ")) + def.fields[kHandSetFields[i]].name +
                    QLatin1Char('=') + QString::number(values[i].toDouble());
    return text;
}

}  // namespace chronodex::punch
