/*
 * Looks up one clock by branch and model, takes the operation code from the store and hands both
 * to the session; each step runs only if the one before it succeeded, and every path ends in the
 * same pause and port close.
 */
#include "mainprogrampoll.h"

#include <optional>

#include "clockprotocol/clocklink.h"
#include "clockprotocol/memotext.h"
#include "clockprotocol/textsink.h"
#include "clockprotocol/timesource.h"
#include "pollsession.h"
#include "pollstore.h"

namespace chronodex::clock {

namespace {
constexpr int kClosingPauseMs = 3000;
}

bool runMainProgramPoll(PollSession& session, PollStore& store, int SelSucc, const QString& SelModel) {
    ClockLink& link = session.link();
    bool done = false;
    std::optional<ClockRecord> clock;
    if (!store.findClock(SelSucc, SelModel, clock)) {
        ShowLine(link.memo(), store.lastError());
    } else if (!clock) {
        ShowLine(link.memo(), QStringLiteral("Numéro de succursale invalid ") + SelModel);
    } else {
        link.memo().clear();
        int operation = 0;
        // The memo is already cleared here, so a store failure is shown on an empty one; done
        // stays false.
        if (!store.sysCounter(operation)) {
            ShowLine(link.memo(), store.lastError());
        } else {
            session.setOperation(operation);
            done = session.Poll_specific_clock(*clock);
        }
    }
    link.time().wait(kClosingPauseMs);
    link.close();
    return done;
}

}  // namespace chronodex::clock
