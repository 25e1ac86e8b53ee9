#pragma once

#include <array>

#include "calc/punchdayrecord.h"

namespace chronodex::punch {

// The punches of one card that belong to one work date, in the day's twelve slots in arrival
// order: Deb_jour, Out1, In1 ... Out5, In5, Fin_jour. Punches beyond the twelfth are counted
// but not placed.
class PunchGroup {
public:
    static constexpr int kSlots = 12;

    void add(double time) {
        if (m_count < kSlots)
            m_times[m_count] = time;
        ++m_count;
    }
    int count() const { return m_count; }
    double slot(int index) const { return m_times[index]; }

    // What closing the group makes of the day's slots.
    struct Closed {
        std::array<double, kSlots> times{};  // empty slots 00:00
        int Pcn_manque = 0;
        bool finJourWritten = false;  // otherwise Fin_jour stays blank
    };
    // With an even count the last punch, sitting in a departure slot, becomes the end of the day;
    // an odd count misses a punch, and `CFj_auto` then copies the last punch into Fin_jour too.
    Closed close(bool CFj_auto) const;

    // Copies the closed slots into the punch day's time fields.
    static void placeSlots(const Closed& closed, calc::PunchDayRecord& day);

private:
    std::array<double, kSlots> m_times{};
    int m_count = 0;
};

}  // namespace chronodex::punch
