#pragma once

#include <QString>

#include "condition.h"
#include "dateformat.h"
#include "dberror.h"

namespace chronodex::db {

struct TableDef;

// Turns the filter texts that windows and reports build ("Date_trav >= 01-12-26 and Num_succ = 1",
// "not cexclure", "Id = 'A'") into a typed condition. Field names match in any case; each value is
// read as its field's type, so nothing of the text ever reaches SQL.
class FilterParser {
public:
    // Dates in the text are read in the installation's date format ("15-12-26" under "j-m-a").
    FilterParser(const TableDef& table, const DateFormat& dateFormat);

    // Returns the condition, or sets `error` (code BadFilter, the message names what is wrong).
    Condition parse(const QString& text, DbError* error) const;

private:
    const TableDef& m_table;
    DateFormat m_dateFormat;
};

}  // namespace chronodex::db
