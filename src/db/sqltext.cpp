/*
 * Builds the pieces of SQL that depend on a table's layout, with field names passed through
 * quoted() and the row id column "_rid" written in directly. Orders arrive as indexes into the
 * table's fields. compileCondition walks a condition tree, calling itself for the branches and
 * appending to one text and one parameter list, so that placeholders and parameters stay in the
 * same order. Nothing here runs a statement.
 */
#include "sqltext.h"

#include "enginemessages.h"
#include "valuefit.h"

namespace chronodex::db::sqltext {

QByteArray quoted(const QString& name) {
    // SQL ends its text at a NUL: a name holding one has no quoted form, and the empty text
    // leaves every statement it goes into unable to prepare, so the store refuses it.
    if (name.contains(QChar(0)))
        return {};
    // Inner quotes are doubled before the outer pair goes on, which would otherwise be doubled
    // too: a"b becomes "a""b".
    QByteArray out = name.toUtf8();
    out.replace('"', "\"\"");
    return '"' + out + '"';
}

QByteArray columnList(const TableDef& t) {
    // With the row id first, field i of the table stands at result column i + 1.
    QByteArray out = "\"_rid\"";
    for (const FieldDef& f : t.fields)
        out += ", " + quoted(f.name);
    return out;
}

QByteArray orderList(const TableDef& t, const QList<int>& order, const char* direction) {
    QByteArray out;
    for (int f : order)
        out += quoted(t.fields[f].name) + ' ' + direction + ", ";
    // One direction on every column makes DESC the exact reverse of ASC, ties included: "A" DESC,
    // "B" DESC, "_rid" DESC.
    return out + "\"_rid\" " + direction;
}

QByteArray rowValue(const TableDef& t, const QList<int>& order, bool withRid, const char* prefix) {
    QByteArray out = "(";
    for (int f : order)
        out += prefix + quoted(t.fields[f].name) + ", ";
    if (withRid)
        out += prefix + QByteArray("\"_rid\"");
    else
        out.chop(2);
    return out + ')';
}

QByteArray placeholders(int n) {
    QByteArray out = "(";
    for (int i = 0; i < n; ++i)
        out += i ? ", ?" : "?";
    return out + ')';
}

DbError checkStoredFields(const TableDef& t, const QSet<QString>& storedLower) {
    if (storedLower.isEmpty())
        return {DbError::Code::UnknownTable, messages::unknownTable(t.fileName)};
    QStringList missing;
    // Only the layout's name is lowered here, and a stored column that the layout lacks is no
    // error.
    for (const FieldDef& f : t.fields)
        if (!storedLower.contains(f.name.toLower()))
            missing.append(f.name);
    if (!missing.isEmpty())
        return {DbError::Code::StoreFailure,
                messages::missingFields(t.fileName, missing.join(QStringLiteral(", ")))};
    return {};
}

// On an error, what was written so far stays in `sql` and `params`, such as "(...) AND (" when the
// second branch fails, so the caller must drop both.
DbError compileCondition(const TableDef& t, const Condition& c, const ConditionDialect& dialect,
                         QByteArray& sql, QList<Param>& params) {
    // Indexed by the number of Condition::Op, so the texts must keep that enum's order.
    static const char* ops[] = {"=", "<>", "<", "<=", ">", ">="};
    switch (c.kind()) {
        case Condition::Kind::True:
            sql += dialect.alwaysTrue;
            return {};
        case Condition::Kind::Field: {
            const int f = t.fieldIndex(c.fieldName());
            if (f < 0)
                return {DbError::Code::UnknownField, messages::unknownField(c.fieldName(), t.fileName)};
            if (t.fields[f].type != FieldType::Logical)
                return {DbError::Code::BadFilter, messages::fieldNotLogical(c.fieldName(), t.fileName)};
            sql += quoted(t.fields[f].name) + " = 1";
            return {};
        }
        case Condition::Kind::Compare: {
            const int f = t.fieldIndex(c.fieldName());
            if (f < 0)
                return {DbError::Code::UnknownField, messages::unknownField(c.fieldName(), t.fileName)};
            Value v = c.value();
            const FieldType type = t.fields[f].type;
            if (type == FieldType::Alpha) {
                v = Value(v.isText() ? v.toText() : v.debugText());
            } else if (DbError e = fitValue(t, f, v)) {
                // A value outside the field's range can still be compared with it.
                if (!(v.isInteger() || v.isDouble()) || type == FieldType::Date || type == FieldType::Logical)
                    return {DbError::Code::BadFilter, e.message};
                v = Value(v.toDouble());
            }
            const QByteArray col = quoted(t.fields[f].name);
            // A less-than test on a field that isn't text also excludes the blank: Qty < 5 becomes
            // ("Qty" < ? AND "Qty" <> ?) with the parameters 5 and blank, appended below in that
            // order.
            const bool guard = !v.isBlank() && type != FieldType::Alpha &&
                               (c.op() == Condition::Op::Lt || c.op() == Condition::Op::Le);
            const bool fold = c.ignoresCase() && type == FieldType::Alpha;
            sql += '(' + (fold ? dialect.foldedColumn(col) : col) + ' ' + ops[int(c.op())] + ' ' +
                   (fold ? dialect.foldedValue() : QByteArray("?"));
            if (guard)
                sql += " AND " + col + " <> ?";
            sql += ')';
            params.append({type, v});
            if (guard)
                params.append({type, Value()});
            return {};
        }
        case Condition::Kind::Not:
            sql += "NOT (";
            if (DbError e = compileCondition(t, c.children()[0], dialect, sql, params))
                return e;
            sql += ')';
            return {};
        case Condition::Kind::And:
        case Condition::Kind::Or:
            sql += '(';
            if (DbError e = compileCondition(t, c.children()[0], dialect, sql, params))
                return e;
            // Each branch gets its own brackets but the whole gets none: a OR b gives (a) OR (b),
            // which a caller must bracket before joining it to more SQL.
            sql += c.kind() == Condition::Kind::And ? ") AND (" : ") OR (";
            if (DbError e = compileCondition(t, c.children()[1], dialect, sql, params))
                return e;
            sql += ')';
            return {};
    }
    return {};
}

}  // namespace chronodex::db::sqltext
