#pragma once

#include <QDate>
#include <QString>
#include <functional>

#include "condition.h"
#include "dberror.h"

namespace chronodex::db {

struct TableDef;

// Reads a date as the installation writes it ("15-12-26" under "j-m-a"); an invalid QDate when
// the text is no date. The owner of the installation's date format supplies it.
using DateReader = std::function<QDate(QStringView)>;

// Turns the filter texts that windows and reports build ("Date_trav >= 01-12-26 and Num_succ = 1",
// "not cexclure", "Id = 'A'") into a typed condition. Field names match in any case; each value is
// read as its field's type, so nothing of the text ever reaches SQL.
class FilterParser {
public:
    FilterParser(const TableDef& table, DateReader readDate);

    // Returns the condition, or sets `error` (code BadFilter, the message names what is wrong).
    Condition parse(const QString& text, DbError* error) const;

private:
    const TableDef& m_table;
    DateReader m_readDate;
};

}  // namespace chronodex::db
