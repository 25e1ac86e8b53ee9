#pragma once

#include <array>

namespace chronodex::calc {

// The intermediate values of one evaluation, as time values (fractions of a day, whole days
// kept) and whole minutes. The windows show them and the lateness and premium rules build on them.
struct PunchDayWorking {
    double effectiveStart = 0;
    int punchedStartOffset = 0;
    int startAllowance = 0;
    double roundedStart = 0;
    double effectiveEnd = 0;
    double roundedEnd = 0;
    bool crossesMidnight = false;
    std::array<double, 5> adjustedReturn{};  // from which work counts again after absence k
    std::array<double, 5> segment{};         // paid time before departure k
    double lastSegment = 0;                  // from adjusted return 5 to the rounded end
    double dayTotal = 0;
};

}  // namespace chronodex::calc
