#pragma once

#include <QStringList>

// Exit codes of the poll program.
namespace PollExit {
constexpr int Done = 0;           // every clock served was done with
constexpr int ClocksNotDone = 1;  // a clock failed, or no clock matched the branch and model
constexpr int Usage = 2;          // a wrong command line, or the interactive mode
constexpr int DataProblem = 3;    // the alias QTA or the tables could not be used
}  // namespace PollExit

// Starts the poll program with the arguments that follow its name: finds the data folder of
// the alias QTA, checks the tables, applies the date format of System.db and runs the mode
// the command line selects. The memo's lines go to standard output, problems to standard
// error. The punch data files go to the current directory.
int runPollProgram(const QStringList& arguments);

// The interactive clock list: the polling window with the clock list and its buttons, on the
// data folder of the alias QTA. Needs a QApplication. Returns when the window has closed.
int runPollWindow();

// The time scale that CHRONODEX_POLL_TIME_SCALE asks for (1 when unset or wrong; a wrong value
// is reported on `err`).
int pollTimeScale(class QTextStream& err);
