#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>

#include "catalogue.h"
#include "condition.h"
#include "dberror.h"
#include "value.h"

// The SQL text that the backends write alike: quoted names, column and order lists, row values
// and conditions. Only the backends include it; each passes what its dialect writes otherwise.
namespace chronodex::db::sqltext {

// A name as an SQL identifier, the standard way: in double quotes, an inner double quote doubled.
// A name holding a NUL gives an empty text, which no statement takes.
QByteArray quoted(const QString& name);
// "_rid" and every field, in the table's order.
QByteArray columnList(const TableDef& t);
// The order fields, then the row id, each followed by `direction` ("ASC" or "DESC").
QByteArray orderList(const TableDef& t, const QList<int>& order, const char* direction);
// "("a", "b", "_rid")" for a row-value comparison, each column behind `prefix`.
QByteArray rowValue(const TableDef& t, const QList<int>& order, bool withRid, const char* prefix = "");
// "(?, ?, ?)".
QByteArray placeholders(int n);

// Whether a stored table, of which `storedLower` holds the column names in lower case, has every
// field of its layout: UnknownTable when it has no column, else the missing fields named.
DbError checkStoredFields(const TableDef& t, const QSet<QString>& storedLower);

// A value of a condition converted to its field's stored form.
struct Param {
    FieldType type;
    Value value;
};

// What a dialect writes its own way in a condition.
struct ConditionDialect {
    const char* alwaysTrue;  // a condition that holds for every row
    // A text column compared without regard to case, and the placeholder compared with it.
    QByteArray (*foldedColumn)(const QByteArray& column);
    QByteArray (*foldedValue)();
};

// Writes a condition as SQL with "?" for every value, appended to `sql` and `params`.
// Comparisons other than equality do not match a blank field, as a blank is no value.
DbError compileCondition(const TableDef& t, const Condition& c, const ConditionDialect& dialect,
                         QByteArray& sql, QList<Param>& params);

}  // namespace chronodex::db::sqltext
