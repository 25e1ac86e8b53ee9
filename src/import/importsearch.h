#pragma once

#include <QString>
#include <optional>

#include "db/condition.h"
#include "db/dateformat.h"

namespace chronodex::import {

// The search of the import review window over Import.DB: each text that takes part must equal
// its field (branch, date, card, time); the fields that do not take part keep the rows whose
// branch and card are 0 or more and whose date is later than 1 January 2001; "Erreurs" keeps
// the rows that the conversion marked with "E" in Field14.
struct ImportSearch {
    std::optional<QString> branch;
    std::optional<QString> date;
    std::optional<QString> card;
    std::optional<QString> time;
    bool errors = false;

    // The condition, or false with `error` naming the text that is no value of its field.
    bool condition(const db::DateFormat& dateFormat, db::Condition* out, QString* error) const;
};

}  // namespace chronodex::import
