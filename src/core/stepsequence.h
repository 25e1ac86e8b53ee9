#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "core/commandsequences.h"

namespace chronodex::core {

// One step of a command sequence: the window that does it and how it is run.
struct SequenceStep {
    QString name;  // named in the message when the step fails
    QString windowClass;
    bool busy = false;  // under the hourglass until the window has ended its work
    // Skipped while the program has no such window, so that the rest of the sequence can be used
    // before that window is part of the program.
    bool skippedWhenAbsent = false;
    // Asked when the step is reached: false skips it; a text in `error` stops the sequence.
    std::function<bool(QString* error)> wanted;
};

// Runs steps one after the other: each starts only when the one before has ended its work, so
// that no step reads what a step before has not finished writing. A step that fails stops the
// sequence with a message that names it; the hourglass of a busy step comes off in every case.
class StepSequence : public std::enable_shared_from_this<StepSequence> {
public:
    StepSequence(CommandHost& host, QString title, QList<SequenceStep> steps);

    // Starts the first step; `finished` is called once the sequence has ended, whatever the way.
    void start(std::function<void()> finished = {});

    bool running() const { return m_running; }
    // The steps whose work was done, and those skipped, by name.
    const QStringList& done() const { return m_done; }
    const QStringList& skipped() const { return m_skipped; }
    // The message shown when a step failed; empty otherwise.
    const QString& failure() const { return m_failure; }

private:
    void runNext();
    void stepEnded(const SequenceStep& step, const QString& failure);
    void stop(const QString& stepName, const QString& reason);

    CommandHost& m_host;
    QString m_title;
    QList<SequenceStep> m_steps;
    int m_next = 0;
    bool m_running = false;
    QStringList m_done;
    QStringList m_skipped;
    QString m_failure;
    std::function<void()> m_finished;
};

}  // namespace chronodex::core
