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
