/*
 * Turns a supervisor code and its value into changes on a punch day's columns: codes that carry a
 * time go through timeOfCode() into a time slot, the others set a flag or the extra minutes.
 */
#include "authorisationcode.h"

#include "calc/timevalue.h"
#include "punchdaymapping.h"

namespace chronodex::punch {

std::optional<double> AuthorisationCode::timeOfCode(qint64 codeVal) {
    if (codeVal < 0 || codeVal > 9999)
        return std::nullopt;
    const int d1 = int(codeVal / 1000), d2 = int(codeVal / 100 % 10), d3 = int(codeVal / 10 % 10);
    const int d4 = int(codeVal % 10);
    if (d1 > 2 || (d1 == 2 && d2 > 3) || d3 > 5)
        return std::nullopt;
    // 745 splits into 0, 7, 4 and 5, giving 7 * 60 + 45 = 465 minutes.
    return calc::TimeValue::fromMinutes((d1 * 10 + d2) * 60 + d3 * 10 + d4);
}

bool AuthorisationCode::apply(int superCode, qint64 codeVal, QList<db::Value>& day) {
    // A shorter list would be indexed past its end below.
    if (day.size() < PunchCol::Count)
        return false;
    // Code 12 lands on Deb_jour + 11, so the twelve time columns must stay adjacent and in this
    // order in PunchCol.
    if (carriesTime(superCode)) {
        const std::optional<double> time = timeOfCode(codeVal);
        if (!time)
            return false;
        // Slots in code order: Deb_jour, Out1, In1 ... In5, Fin_jour.
        day[PunchCol::Deb_jour + superCode - 1] = *time;
        // The authorised time is the paid time: no rounding of that end.
        if (superCode == 1)
            day[PunchCol::Deb_arrond] = QStringLiteral("N");
        if (superCode == 12)
            day[PunchCol::Fin_arrond] = QStringLiteral("N");
        return true;
    }
    switch (superCode) {
        case 15:
            day[PunchCol::Min_extra] = db::Value(std::int64_t(codeVal));
            break;
        case 30:
            day[PunchCol::CDin_30] = true;
            day[PunchCol::CDin_paye] = true;
            break;
        case 31:
            day[PunchCol::CDin_30] = true;
            break;
        case 60:
            day[PunchCol::CDin_paye2] = true;
            break;
        default:
            break;
    }
    return true;
}

}  // namespace chronodex::punch
