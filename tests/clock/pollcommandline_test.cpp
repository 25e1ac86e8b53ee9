/*
 * Checks how the poll program's arguments select its mode. A lone star means all clocks, three or
 * more arguments mean one clock, and anything else is interactive. Only the one-clock form can be
 * refused here, when its operation or branch is not a whole number.
 */
#include <gtest/gtest.h>

#include "clock/pollprogram.h"

using namespace chronodex::clock;

namespace {

using Mode = PollCommandLine::Mode;

// The defaults describe an accepted interactive call, so a case spells out only what differs. For
// a refused case only errorPart is compared; its mode and numbers just fill the places before it.
struct CommandLineCase {
    const char* name;
    QStringList arguments;
    bool accepted = true;
    Mode mode = Mode::Interactive;
    int operation = 0;
    int branch = 0;
    QString model = {};
    QString errorPart = {};
};

class PollCommandLineTest : public testing::TestWithParam<CommandLineCase> {};

TEST_P(PollCommandLineTest, SelectsTheMode) {
    const CommandLineCase& c = GetParam();
    PollCommandLine commandLine;
    QString error;
    ASSERT_EQ(parsePollCommandLine(c.arguments, commandLine, error), c.accepted) << qPrintable(error);
    if (!c.accepted) {
        EXPECT_TRUE(error.contains(c.errorPart)) << qPrintable(error);
        return;
    }
    EXPECT_EQ(commandLine.mode, c.mode);
    // Operation, branch and model are compared only in this mode; the test sets no rule for their
    // values in the others.
    if (c.mode == Mode::OneClock) {
        EXPECT_EQ(commandLine.operation, c.operation);
        EXPECT_EQ(commandLine.branch, c.branch);
        EXPECT_EQ(commandLine.model, c.model);
    }
}

// The arguments stand in the order operation, branch, model, and those after the third are
// ignored. Operation 4 passes because parsing asks for a number, not for a known operation. The
// branch "12a" is refused whole and not read as 12.
INSTANTIATE_TEST_SUITE_P(
    Cases, PollCommandLineTest,
    testing::Values(CommandLineCase{"None", {}, true, Mode::Interactive},
                    CommandLineCase{"Star", {"*"}, true, Mode::AllClocks},
                    CommandLineCase{"OtherSingle", {"x"}, true, Mode::Interactive},
                    CommandLineCase{"TwoArguments", {"1", "12"}, true, Mode::Interactive},
                    CommandLineCase{"StarAndMore", {"*", "12"}, true, Mode::Interactive},
                    CommandLineCase{"Three", {"1", "12", "0001"}, true, Mode::OneClock, 1, 12, "0001"},
                    CommandLineCase{
                        "ExtraIgnored", {"3", "7", "0002", "x"}, true, Mode::OneClock, 3, 7, "0002"},
                    CommandLineCase{"OtherOperation", {"4", "7", "0002"}, true, Mode::OneClock, 4, 7, "0002"},
                    CommandLineCase{"OperationNoNumber",
                                    {"fetch", "12", "0001"},
                                    false,
                                    Mode::OneClock,
                                    0,
                                    0,
                                    {},
                                    "l'opération « fetch » n'est pas un nombre entier"},
                    CommandLineCase{"BranchNoNumber",
                                    {"1", "12a", "0001"},
                                    false,
                                    Mode::OneClock,
                                    0,
                                    0,
                                    {},
                                    "la succursale « 12a » n'est pas un nombre entier"}),
    [](const testing::TestParamInfo<CommandLineCase>& info) { return std::string(info.param.name); });

}  // namespace
