/*
 * Runs a list of asynchronous steps as a chain: runNext() starts one step and returns, and the
 * window's callback goes through stepEnded() back to runNext(). The chain ends when the list is
 * used up or stop() reports a failure; both clear m_running before calling the finished handler.
 */
#include "stepsequence.h"

namespace chronodex::core {

StepSequence::StepSequence(CommandHost& host, QString title, QList<SequenceStep> steps)
    : m_host(host), m_title(std::move(title)), m_steps(std::move(steps)) {}

// The object must be held by a std::shared_ptr, since runNext() calls shared_from_this().
void StepSequence::start(std::function<void()> finished) {
    m_finished = std::move(finished);
    m_running = true;
    m_next = 0;
    runNext();
}

void StepSequence::runNext() {
    while (m_next < m_steps.size()) {
        // Moving m_next on first makes the callback resume at the following step, even if it comes
        // before runStep() returns.
        const SequenceStep step = m_steps.at(m_next++);
        if (step.skippedWhenAbsent && !m_host.hasWindow(step.windowClass)) {
            m_skipped << step.name;
            continue;
        }
        if (step.wanted) {
            QString error;
            const bool wanted = step.wanted(&error);
            if (!error.isEmpty()) {
                stop(step.name, error);
                return;
            }
            if (!wanted) {
                m_skipped << step.name;
                continue;
            }
        }
        if (step.busy)
            m_host.setBusy(true);
        // The window calls back once; the sequence lives until then.
        auto self = shared_from_this();
        m_host.runStep(step.windowClass, [self, step](const QString& failure) {
            // Taken off before stepEnded(), so an error message does not appear under the
            // hourglass.
            if (step.busy)
                self->m_host.setBusy(false);
            self->stepEnded(step, failure);
        });
        return;
    }
    m_running = false;
    if (m_finished)
        m_finished();
}

void StepSequence::stepEnded(const SequenceStep& step, const QString& failure) {
    if (!failure.isEmpty()) {
        stop(step.name, failure);
        return;
    }
    m_done << step.name;
    runNext();
}

void StepSequence::stop(const QString& stepName, const QString& reason) {
    m_failure =
        QStringLiteral("%1 s'est arrêté à l'étape « %2 » :\n%3\nLes étapes suivantes n'ont pas été faites.")
            .arg(m_title, stepName, reason);
    m_running = false;
    m_host.showError(m_failure);
    if (m_finished)
        m_finished();
}

}  // namespace chronodex::core
