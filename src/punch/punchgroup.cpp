/*
 * Turns the punches of one work date into the twelve time fields of a day record: close() works on
 * a copy and settles which punch ends the day, then placeSlots() writes the slots out by position.
 */
#include "punchgroup.h"

namespace chronodex::punch {

PunchGroup::Closed PunchGroup::close(bool CFj_auto) const {
    Closed c;
    c.times = m_times;
    const int n = m_count;
    // The twelfth punch already sits in the Fin_jour slot, so nothing moves, and a thirteenth
    // doesn't count as a missing punch.
    if (n >= kSlots) {
        c.finJourWritten = true;
    } else if (n % 2 == 0) {
        if (n > 0) {
            // Punches 8:00 and 17:00 give n = 2: 17:00 moves from slot 1 (Out1) to slot 11, and
            // Out1 is cleared so that it doesn't also read as a departure.
            c.times[kSlots - 1] = c.times[n - 1];
            c.times[n - 1] = 0;
        }
        c.finJourWritten = true;
    } else {
        c.Pcn_manque = 1;
        if (CFj_auto) {
            c.times[kSlots - 1] = c.times[n - 1];
            c.finJourWritten = true;
        }
    }
    return c;
}

void PunchGroup::placeSlots(const Closed& closed, calc::PunchDayRecord& d) {
    double* const fields[kSlots] = {&d.Deb_jour, &d.Out1, &d.In1, &d.Out2, &d.In2, &d.Out3,
                                    &d.In3,      &d.Out4, &d.In4, &d.Out5, &d.In5, &d.Fin_jour};
    for (int i = 0; i < kSlots; ++i)
        *fields[i] = closed.times[i];
}

}  // namespace chronodex::punch
