#pragma once

#include <QString>
#include <QStringList>

#include "calc/punchdayengine.h"

namespace chronodex::punch {

// The computed values of the punch window that a supervisor can ask about.
enum class PunchWhy {
    RoundedStart,
    RoundedEnd,
    AdjustedReturn,
    EntryLateness,
    BreakLateness,
    WorkedHours,
    PremiumHours
};

// Why a value came out as it did: the value, the rule that decided it, the values that rule read,
// and the decisions it built on, in the clerk's language.
struct PunchExplanation {
    QString title;      // "Début arrondi : 08:15"
    QString rule;       // the deciding rule
    QStringList used;   // "Tolérance début journée (Thresh_deb) : 5 min"
    QStringList steps;  // earlier decisions: "Début retenu : 08:07 — règle 1 : ..."

    // Plain text, one item a line, for the window's panel and the command line.
    QString text(bool english = false) const;
};

// Explains one value of the last evaluation of `engine` on `day` with `model` and `card` (null:
// none). `absence` is 1 to 5 for the adjusted returns and break lateness values.
PunchExplanation explainPunchValue(const calc::PunchDayEngine& engine, const calc::PunchDayRecord& day,
                                   const calc::ModelRecord* model, const calc::CardRecord* card,
                                   PunchWhy what, int absence = 0, bool english = false);

}  // namespace chronodex::punch
