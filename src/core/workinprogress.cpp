/*
 * Gathers the child windows whose work is running and stops them together when the main window
 * closes. The constructor keeps only the busy ones, question() builds the clerk's text from them,
 * and stopAll() asks each to stop and reports once after the last has ended. The report comes from
 * a window's own call, so stopAll() needs at least one running window.
 */
#include "workinprogress.h"

#include <utility>

namespace chronodex::core {

CloseAfterWork::CloseAfterWork(const QList<WorkInProgress*>& windows) {
    for (WorkInProgress* w : windows)
        if (w && w->workRunning())
            m_running.append(w);
}

QString CloseAfterWork::question() const {
    QStringList lines;
    for (const WorkInProgress* w : m_running)
        lines << w->stopQuestion();
    lines << QStringLiteral("Voulez-vous arrêter ce travail et quitter Chronodex ?");
    return lines.join(QLatin1Char('\n'));
}

void CloseAfterWork::stopAll(std::function<void(const QStringList& done)> allEnded) {
    m_stopping = true;
    // Shared by the windows' calls: the last one to end hands over every account.
    struct Accounts {
        qsizetype waiting;
        QStringList done;
        std::function<void(const QStringList&)> allEnded;
    };
    // The count is complete before the first window is asked: with two windows, one that ends at
    // once brings it to 1, not 0.
    auto accounts = std::make_shared<Accounts>(Accounts{m_running.size(), {}, std::move(allEnded)});
    const QList<WorkInProgress*> running = m_running;
    for (WorkInProgress* w : running)
        w->stopThen([accounts](const QString& done) {
            if (!done.isEmpty())
                accounts->done << done;
            // The function is taken out before it runs, so it cannot run twice and what it
            // captured is released afterwards.
            if (--accounts->waiting == 0 && accounts->allEnded)
                std::exchange(accounts->allEnded, nullptr)(accounts->done);
        });
}

}  // namespace chronodex::core
