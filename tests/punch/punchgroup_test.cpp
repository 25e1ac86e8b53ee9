/*
 * Checks how PunchGroup spreads the punches of a day over twelve slots when it is closed. Each
 * case adds a number of punches in arrival order, closes the group with or without CFj_auto, and
 * compares the slots, Pcn_manque and finJourWritten with the expected ones. Time values are chosen
 * so that a slot shows which punch it holds.
 */
#include <gtest/gtest.h>

#include "punch/punchgroup.h"

using chronodex::punch::PunchGroup;

namespace {

// One closing, with its name used as the test's name. Slots that slotOfPunch does not list are
// expected to stay at zero.
struct CloseCase {
    const char* name;
    int punches;
    bool CFj_auto;
    // Expected slot numbers (1..12) that hold a punch, by the punch's arrival number (1..n).
    std::vector<std::pair<int, int>> slotOfPunch;
    int Pcn_manque;
    bool finJourWritten;
};

class CloseTest : public testing::TestWithParam<CloseCase> {};

// Punch k arrives at k hours.
TEST_P(CloseTest, PlacesThePunchesAndDecidesTheEnd) {
    PunchGroup g;
    for (int k = 1; k <= GetParam().punches; ++k)
        g.add(k / 24.0);
    // The count takes in punches beyond the twelfth: with 14 added it is 14, although close()
    // places 12.
    EXPECT_EQ(g.count(), GetParam().punches);
    const PunchGroup::Closed c = g.close(GetParam().CFj_auto);
    std::array<double, 12> expected{};
    // Slots and punches are numbered from 1, the array from 0: {12, 4} expects 4 / 24 at index 11.
    for (const auto& [slot, punch] : GetParam().slotOfPunch)
        expected[slot - 1] = punch / 24.0;
    for (int s = 0; s < 12; ++s)
        EXPECT_DOUBLE_EQ(c.times[s], expected[s]) << "slot " << s + 1;
    EXPECT_EQ(c.Pcn_manque, GetParam().Pcn_manque);
    EXPECT_EQ(c.finJourWritten, GetParam().finJourWritten);
}

// With an even number up to twelve, the last punch goes to slot 12 and the others fill the slots
// from 1: ten punches take 1 to 9 and 12. With an odd number below twelve, Pcn_manque is 1 and
// slot 12 stays empty, unless CFj_auto copies the last punch there, which leaves Pcn_manque at 1.
// From the thirteenth on punches are dropped, so thirteen close as a complete day in spite of
// being odd.
INSTANTIATE_TEST_SUITE_P(
    Counts, CloseTest,
    testing::Values(
        CloseCase{"OnePunch", 1, false, {{1, 1}}, 1, false},
        CloseCase{"OnePunchAutoEnd", 1, true, {{1, 1}, {12, 1}}, 1, true},
        CloseCase{"TwoPunchesMakeACompleteDay", 2, false, {{1, 1}, {12, 2}}, 0, true},
        CloseCase{"ThreePunchesMissOne", 3, false, {{1, 1}, {2, 2}, {3, 3}}, 1, false},
        CloseCase{"ThreePunchesAutoEndCopiesIn1", 3, true, {{1, 1}, {2, 2}, {3, 3}, {12, 3}}, 1, true},
        CloseCase{"FourPunches", 4, false, {{1, 1}, {2, 2}, {3, 3}, {12, 4}}, 0, true},
        CloseCase{"TenPunches",
                  10,
                  false,
                  {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}, {9, 9}, {12, 10}},
                  0,
                  true},
        CloseCase{"ElevenPunchesAutoEndCopiesIn5",
                  11,
                  true,
                  {{1, 1},
                   {2, 2},
                   {3, 3},
                   {4, 4},
                   {5, 5},
                   {6, 6},
                   {7, 7},
                   {8, 8},
                   {9, 9},
                   {10, 10},
                   {11, 11},
                   {12, 11}},
                  1,
                  true},
        CloseCase{"TwelvePunchesFillEverySlot",
                  12,
                  false,
                  {{1, 1},
                   {2, 2},
                   {3, 3},
                   {4, 4},
                   {5, 5},
                   {6, 6},
                   {7, 7},
                   {8, 8},
                   {9, 9},
                   {10, 10},
                   {11, 11},
                   {12, 12}},
                  0,
                  true},
        CloseCase{"FourteenPunchesDropTheLastTwo",
                  14,
                  false,
                  {{1, 1},
                   {2, 2},
                   {3, 3},
                   {4, 4},
                   {5, 5},
                   {6, 6},
                   {7, 7},
                   {8, 8},
                   {9, 9},
                   {10, 10},
                   {11, 11},
                   {12, 12}},
                  0,
                  true},
        CloseCase{"ThirteenPunchesCountAsComplete",
                  13,
                  true,
                  {{1, 1},
                   {2, 2},
                   {3, 3},
                   {4, 4},
                   {5, 5},
                   {6, 6},
                   {7, 7},
                   {8, 8},
                   {9, 9},
                   {10, 10},
                   {11, 11},
                   {12, 12}},
                  0,
                  true}),
    [](const testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

}  // namespace
