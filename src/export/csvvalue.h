#pragma once

#include <QString>

namespace chronodex::exporting {

// A value of a comma-separated payroll line: written as it stands unless it holds a comma or a
// double quote, either of which would let it start a field of its own (a decimal comma in the
// hours, a quote in a name); such a value is enclosed in double quotes, its quotes doubled.
QString csvValue(const QString& value);

// A value always enclosed in double quotes, its quotes doubled.
QString csvQuoted(const QString& value);

}  // namespace chronodex::exporting
