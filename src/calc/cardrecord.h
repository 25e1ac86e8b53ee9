#pragma once

#include <QString>

namespace chronodex::calc {

// The fields of an employee card (a Card.DB row) that the day calculation reads. A missing card
// reads as a default-constructed record: no premiums, empty names.
struct CardRecord {
    bool Cprime = false;
    QString Prenom;
    QString Nom;
};

}  // namespace chronodex::calc
