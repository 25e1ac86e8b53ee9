#pragma once

#include <QString>
#include <QStringList>

namespace chronodex::clock {

class PollSession;
class PollStore;

// What the poll program's command line asks for: "*" fetches the punch records of every
// active clock; operation, branch and model run one operation on one clock; anything else
// (no argument, one argument other than "*", two arguments) is the interactive clock list.
struct PollCommandLine {
    enum class Mode { Interactive, AllClocks, OneClock };
    Mode mode = Mode::Interactive;
    int operation = 1;
    int branch = 0;
    QString model;
};

// Reads the arguments that follow the program name. False, with `error` naming the argument,
// when the operation or the branch of the three-argument form is no whole number.
bool parsePollCommandLine(const QStringList& arguments, PollCommandLine& commandLine, QString& error);

// The poll program's "*" mode once its tables are open: fetches from every active clock, then
// pauses 3 seconds and closes the port. True when every clock was done with.
bool runPollAllClocks(PollSession& session);

// The three-argument mode: serves the clock of the branch and model with the operation given.
// A branch and model that match no clock show "Numéro de succursale invalid " and the model.
// Ends with the same pause. True when the clock was done with.
bool runPollOneClock(PollSession& session, PollStore& store, const PollCommandLine& commandLine);

}  // namespace chronodex::clock
