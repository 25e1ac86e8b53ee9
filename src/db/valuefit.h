#pragma once

#include "catalogue.h"
#include "dberror.h"
#include "value.h"

#include <QStringView>

namespace chronodex::db {

// What a value is fitted for: stored in the field, or only compared with what it holds.
enum class FitPurpose { Store, Compare };

// Converts `value` to the type of field `field` of `table` in place (an integer into a Number,
// a Time to whole milliseconds), or refuses it with a ValueDoesNotFit error that names the
// table and the field: text too long, a number out of the field's range, a date that is no
// date, a time outside the day, a value of another kind. A blank value always fits.
// A text to store may hold no control character (CR, LF, NUL and the other codes below 32, and
// DEL): a line break in a name would start a line of its own in the payroll files. A text only
// compared is let through, so that rows stored before the rule can still be looked up.
DbError fitValue(const TableDef& table, int field, Value& value, FitPurpose purpose = FitPurpose::Store);

// The position of the first control character of `text`, or -1.
qsizetype firstControlCharacter(QStringView text);

// Time of day read with millisecond rounding, as every time value of the suite is.
double roundTimeToMillisecond(double days);

}  // namespace chronodex::db
