#pragma once

#include <QString>

namespace chronodex::clock {

class PollSession;
class PollStore;

// What the main program's polling, supervisor and time commands run once the period
// dialog has chosen the branch and model: serves the clock of SelSucc and SelModel with
// the operation stored in Sys_counter, then pauses 3 seconds and closes the port.
// False when no clock matches ("Numéro de succursale invalid " and the model are shown),
// when the store fails, or when the clock was not done with.
bool runMainProgramPoll(PollSession& session, PollStore& store, int SelSucc, const QString& SelModel);

}  // namespace chronodex::clock
