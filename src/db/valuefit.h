#pragma once

#include "catalogue.h"
#include "dberror.h"
#include "value.h"

namespace chronodex::db {

// Converts `value` to the type of field `field` of `table` in place (an integer into a Number,
// a Time to whole milliseconds), or refuses it with a ValueDoesNotFit error that names the
// table and the field: text too long, a number out of the field's range, a date that is no
// date, a time outside the day, a value of another kind. A blank value always fits.
DbError fitValue(const TableDef& table, int field, Value& value);

// Time of day read with millisecond rounding, as every time value of the suite is.
double roundTimeToMillisecond(double days);

}  // namespace chronodex::db
