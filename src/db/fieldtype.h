#pragma once

#include <QString>

namespace chronodex::db {

// The field types of the tables. Alpha is text of at most `size` 8-bit characters; Long is 32-bit,
// Short 16-bit; Number a double; Date a calendar date; Time a fraction of a day; Logical true/false.
enum class FieldType { Alpha, Long, Short, Number, Date, Time, Logical };

QString fieldTypeName(FieldType type, int size = 0);

}  // namespace chronodex::db
