#include "dbedit.h"

#include <QRegularExpressionValidator>

#include "db/dateformat.h"
#include "db/decimalrounding.h"
#include "db/table.h"
#include "prompts.h"

namespace chronodex::ui {

TDBEdit::TDBEdit(db::Table* table, const QString& field, Kind kind, QWidget* parent)
    : QLineEdit(parent), m_link(new FieldLink(table, field, this)), m_kind(kind) {
    if (kind == Kind::Time)
        setInputMask(QStringLiteral("00:00; "));
    // Letters never reach a number field. Any count of digits passes, so that a value too large
    // for the field still gets the engine's message instead of being silently refused.
    if (kind == Kind::Integer)
        setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]*")), this));
    else if (kind == Kind::Number)
        setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("-?[0-9]*([.,][0-9]*)?")), this));
    connect(this, &QLineEdit::editingFinished, this, &TDBEdit::commit);
    m_link->setReload([this] { showValue(); });
}

void TDBEdit::setDateFormat(const db::DateFormat* format) {
    m_dateFormat = format;
    showValue();
}

QString TDBEdit::format(const db::Value& v) const {
    if (v.isBlank())
        return {};
    switch (m_kind) {
        case Kind::Date:
            return m_dateFormat ? m_dateFormat->formatDate(v.toDate()) : v.toDate().toString(Qt::ISODate);
        case Kind::Time:
            return db::DateFormat::formatTimeShort(v.toDouble());
        case Kind::Number:
            return db::workstationDecimalString(v.toDouble(), 2);
        default:
            return v.toText().isEmpty() && v.isInteger() ? QString::number(v.toInt()) : v.toText();
    }
}

void TDBEdit::showValue() {
    const db::Value v = m_link->value();
    QLineEdit::setText(m_kind == Kind::Integer && v.isInteger() ? QString::number(v.toInt()) : format(v));
    setModified(false);
}

bool TDBEdit::commit() {
    if (!isModified())
        return true;
    const QString typed = QLineEdit::text().trimmed();
    db::Value v;
    bool ok = true;
    if (typed.isEmpty() || (m_kind == Kind::Time && typed == QLatin1String(":"))) {
        v = db::Value();
    } else if (m_kind == Kind::Integer) {
        v = db::Value(std::int64_t(typed.toLongLong(&ok)));
    } else if (m_kind == Kind::Number) {
        const std::optional<double> number = db::readWorkstationDecimal(typed);
        ok = number.has_value();
        v = db::Value(number.value_or(0.0));
    } else if (m_kind == Kind::Date) {
        const QDate d = m_dateFormat ? m_dateFormat->parseDate(typed) : QDate::fromString(typed, Qt::ISODate);
        ok = d.isValid();
        v = db::Value(d);
    } else if (m_kind == Kind::Time) {
        const auto t = db::DateFormat::parseTime(typed);
        ok = t.has_value();
        v = db::Value(t.value_or(0.0));
    } else {
        v = db::Value(QLineEdit::text());
    }
    if (!ok) {
        // The field shows its stored value again before the box opens: the box takes the focus,
        // and leaving the field must not read the same text a second time.
        showValue();
        showError(
            this,
            QStringLiteral("'%1' n'est pas une valeur valide pour le champ %2.").arg(typed, m_link->field()));
        return false;
    }
    setModified(false);
    return m_link->write(v, this);
}

}  // namespace chronodex::ui
