/*
 * Turns command line arguments into a mode with its values and runs the two non-interactive modes
 * on a PollSession. Both runners set the session's operation before polling, because the session
 * picks its exchange with the clock from it, and both finish through closeAfterPause, whether or
 * not the poll succeeded.
 */
#include "pollprogram.h"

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

// Surrounding blanks are dropped, so " 3 " reads as 3; empty text, "2.5" or a number too large for
// int gives false.
bool wholeNumber(const QString& text, int& value) {
    bool ok = false;
    value = text.trimmed().toInt(&ok);
    return ok;
}

void closeAfterPause(PollSession& session) {
    session.link().time().wait(kClosingPauseMs);
    session.link().close();
}

}  // namespace

bool parsePollCommandLine(const QStringList& arguments, PollCommandLine& commandLine, QString& error) {
    commandLine = PollCommandLine();
    if (arguments.size() == 1 && arguments.first() == QLatin1String("*")) {
        commandLine.mode = PollCommandLine::Mode::AllClocks;
        return true;
    }
    if (arguments.size() < 3)
        return true;
    // Arguments after the third are ignored, and any whole number passes as the operation: 7 is
    // accepted here and only turned down by PollSession::AutoMenu.
    commandLine.mode = PollCommandLine::Mode::OneClock;
    if (!wholeNumber(arguments.at(0), commandLine.operation)) {
        error = QStringLiteral(
                    "l'opération « %1 » n'est pas un nombre entier (1 relevé des poinçons, 2 cartes de "
                    "superviseurs, 3 heure)")
                    .arg(arguments.at(0));
        return false;
    }
    if (!wholeNumber(arguments.at(1), commandLine.branch)) {
        error = QStringLiteral("la succursale « %1 » n'est pas un nombre entier").arg(arguments.at(1));
        return false;
    }
    commandLine.model = arguments.at(2);
    return true;
}

bool runPollAllClocks(PollSession& session) {
    session.link().memo().clear();
    session.setOperation(PollOperation::FetchPunches);
    const bool served = session.Poll_all_clocks();
    closeAfterPause(session);
    // served is tested first, because a poll refused as a second operation does not reset the
    // count of clocks not done.
    return served && session.clocksNotDone() == 0;
}

bool runPollOneClock(PollSession& session, PollStore& store, const PollCommandLine& commandLine) {
    TextSink& memo = session.link().memo();
    bool done = false;
    std::optional<ClockRecord> clock;
    // False is a store failure, while true with an empty clock means that nothing matched.
    if (!store.findClock(commandLine.branch, commandLine.model, clock)) {
        ShowLine(memo, store.lastError());
    } else if (!clock) {
        ShowLine(memo, QStringLiteral("Numéro de succursale invalid ") + commandLine.model);
    } else {
        memo.clear();
        session.setOperation(commandLine.operation);
        done = session.Poll_specific_clock(*clock);
    }
    closeAfterPause(session);
    return done;
}

}  // namespace chronodex::clock
