#pragma once

#include <QList>
#include <QString>
#include <memory>

#include "value.h"

namespace chronodex::db {

struct TableDef;

// A typed selection of records: comparisons of fields with bound values, combined with
// and, or and not. Values never become SQL text; the store binds them.
class Condition {
public:
    enum class Kind { True, Compare, Field, And, Or, Not };
    enum class Op { Eq, Ne, Lt, Le, Gt, Ge };

    Condition() = default;  // matches every record

    // `field` is a field name in any case; the value is converted to the field's type when the
    // condition is bound to a table.
    static Condition compare(const QString& field, Op op, const Value& value);
    static Condition eq(const QString& field, const Value& v) { return compare(field, Op::Eq, v); }
    static Condition between(const QString& field, const Value& low, const Value& high);
    // A Logical field as a term by itself: true when the field is true.
    static Condition field(const QString& name);
    static Condition both(Condition a, Condition b);
    static Condition either(Condition a, Condition b);
    static Condition negate(Condition a);

    // The same condition with its text comparisons made without regard to case ("dupont" finds
    // "Dupont"); other fields compare as before.
    Condition ignoringCase() const;
    bool ignoresCase() const { return m_ignoreCase; }

    Kind kind() const { return m_kind; }
    Op op() const { return m_op; }
    const QString& fieldName() const { return m_field; }
    const Value& value() const { return m_value; }
    const QList<Condition>& children() const { return m_children; }
    bool isTrue() const { return m_kind == Kind::True; }

    // Readable text of the condition, for messages and tests.
    QString toText() const;

private:
    Kind m_kind = Kind::True;
    Op m_op = Op::Eq;
    QString m_field;
    Value m_value;
    QList<Condition> m_children;
    bool m_ignoreCase = false;
};

Condition operator&&(Condition a, Condition b);
Condition operator||(Condition a, Condition b);
Condition operator!(Condition a);

}  // namespace chronodex::db
