#pragma once

#include <QList>
#include <optional>

#include "db/value.h"

namespace chronodex::punch {

// What a supervisor's code keyed in at the clock changes in a punch day.
class AuthorisationCode {
public:
    // Codes 1 to 12 carry a time written as the digits hhmm.
    static bool carriesTime(int superCode) { return superCode >= 1 && superCode <= 12; }

    // The time of a code value: its decimal digits padded on the left to four, read as hh:mm
    // with hours 0-23 and minutes 0-59 (745 is 07:45, 5 is 00:05). A negative value or one of
    // more than four digits gives no time, nor do 2400 and 1260.
    static std::optional<double> timeOfCode(qint64 codeVal);

    // Applies the code to the values of a punch.DB record. False, and nothing changed, when the
    // code carries a time and the value gives none. Codes without a change leave the day as it
    // is (it is recalculated all the same).
    static bool apply(int superCode, qint64 codeVal, QList<db::Value>& punchDay);
};

}  // namespace chronodex::punch
