#pragma once

#include <QString>
#include <optional>

#include "db/condition.h"

namespace chronodex::core {

// What the card window's search bar holds: a box that counts carries the text typed in it.
struct CardSearchTerms {
    std::optional<QString> employeeNumber;
    std::optional<QString> cardNumber;
    std::optional<QString> firstName;
    std::optional<QString> lastName;
};

// The selection of cards for a search, or why there is none.
struct CardSearchFilter {
    db::Condition condition;
    QString error;  // a number box that does not hold a whole number: a sentence for the clerk
    bool ok() const { return error.isEmpty(); }
};

// Builds the card selection: employee number, card number, first name and last name, joined by
// and. A box that counts compares its field with the typed value (names without regard to case,
// the text taken as it stands, quotes and all); one that does not admits any card whose number
// is not negative, or any name. Values are bound, never written into a filter text.
CardSearchFilter buildCardSearch(const CardSearchTerms& terms);

}  // namespace chronodex::core
