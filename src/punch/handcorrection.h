#pragma once

#include <QString>
#include <array>

#include "db/condition.h"
#include "db/table.h"
#include "db/value.h"
#include "punch/punchdaymapping.h"

namespace chronodex::punch {

// The fields of a punch day that only the punch window sets: a conversion leaves them blank and
// rebuilds the day from its punches, so a value in one of them is a hand correction that a
// conversion would replace.
inline constexpr std::array<int, 3> kHandSetFields = {PunchCol::Min_extra, PunchCol::Ret_ent_man,
                                                      PunchCol::Hrs_adj};

// Whether a value of one of those fields was keyed in.
bool setByHand(const db::Value& v);

// True for the punch days of `punchDays` with a value keyed in one of kHandSetFields: the same test as
// setByHand, for a store to make.
db::Condition handCorrected(const db::TableDef& punchDays);

// The hand-set fields among `values` of a punch day of `punchDays` (the values of kHandSetFields, in its order) with their
// values, "Min_extra=30 Hrs_adj=1"; empty when none was keyed in.
QString handSetText(const db::TableDef& punchDays, const db::Value* values);

}  // namespace chronodex::punch
