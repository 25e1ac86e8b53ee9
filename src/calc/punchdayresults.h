#pragma once

#include <array>

namespace chronodex::calc {

// What one evaluation yields for the punch day and what the caller stores.
struct PunchDayResults {
    double workedHours = 0;  // DecimalTime of the day total
    int entryLateness = 0;
    std::array<int, 5> breakLateness{};  // can be negative; summed as it is
    int lateAbsences = 0;                // break lateness values above 0
    double premiumTime = 0;              // fraction of a day, whole days kept
    double premiumHours = 0;             // DecimalTime of the premium time when above 0, else 0
    bool hrsTravWritten = false;         // false: the caller leaves Hrs_trav empty
    bool hrsPrimeWritten = false;        // false: the caller leaves Hrs_prime as it is
};

}  // namespace chronodex::calc
