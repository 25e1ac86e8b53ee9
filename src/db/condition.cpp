/*
 * Builds selections as small trees of values: leaves name a field, and the And, Or and Not nodes
 * own copies of their operands. A default Condition matches everything and is simplified away when
 * combined with and or or. Nothing is evaluated here; other code reads the tree through the
 * accessors.
 */
#include "condition.h"

namespace chronodex::db {

Condition Condition::compare(const QString& field, Op op, const Value& value) {
    Condition c;
    c.m_kind = Kind::Compare;
    c.m_field = field;
    c.m_op = op;
    c.m_value = value;
    return c;
}

// Both ends are included: 10 to 20 becomes ">= 10 and <= 20".
Condition Condition::between(const QString& field, const Value& low, const Value& high) {
    return both(compare(field, Op::Ge, low), compare(field, Op::Le, high));
}

Condition Condition::field(const QString& name) {
    Condition c;
    c.m_kind = Kind::Field;
    c.m_field = name;
    return c;
}

// True changes nothing in an and, so a filter can start as an empty Condition and grow term by
// term without leaving True nodes in the tree.
Condition Condition::both(Condition a, Condition b) {
    if (a.isTrue())
        return b;
    if (b.isTrue())
        return a;
    Condition c;
    c.m_kind = Kind::And;
    c.m_children = {std::move(a), std::move(b)};
    return c;
}

Condition Condition::either(Condition a, Condition b) {
    if (a.isTrue() || b.isTrue())
        return {};
    Condition c;
    c.m_kind = Kind::Or;
    c.m_children = {std::move(a), std::move(b)};
    return c;
}

// True is not simplified here: its negation is a Not node over a True child, which readers of the
// tree must accept.
Condition Condition::negate(Condition a) {
    Condition c;
    c.m_kind = Kind::Not;
    c.m_children = {std::move(a)};
    return c;
}

// The flag is set on a copy and on every node below it, so a leaf can be read without knowing its
// parents.
Condition Condition::ignoringCase() const {
    Condition c = *this;
    c.m_ignoreCase = true;
    for (Condition& child : c.m_children)
        child = child.ignoringCase();
    return c;
}

QString Condition::toText() const {
    // Indexed by the value of Op, so the order must follow that enum: Op::Le is 3 and gives "<=".
    static const char* ops[] = {"=", "<>", "<", "<=", ">", ">="};
    switch (m_kind) {
        case Kind::True:
            return QStringLiteral("True");
        case Kind::Compare:
            return QStringLiteral("%1 %2 %3")
                .arg(m_field, QLatin1String(ops[int(m_op)]), m_value.debugText());
        case Kind::Field:
            return m_field;
        case Kind::And:
            return QStringLiteral("(%1 and %2)").arg(m_children[0].toText(), m_children[1].toText());
        case Kind::Or:
            return QStringLiteral("(%1 or %2)").arg(m_children[0].toText(), m_children[1].toText());
        case Kind::Not:
            return QStringLiteral("not %1").arg(m_children[0].toText());
    }
    return {};
}

// Unlike the built-in operators, these overloads always evaluate both operands.
Condition operator&&(Condition a, Condition b) {
    return Condition::both(std::move(a), std::move(b));
}
Condition operator||(Condition a, Condition b) {
    return Condition::either(std::move(a), std::move(b));
}
Condition operator!(Condition a) {
    return Condition::negate(std::move(a));
}

}  // namespace chronodex::db
