#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace chronodex::core {

// A child window whose long work (a poll, a conversion ...) must not be cut off by the closing
// of the main window.
class WorkInProgress {
public:
    virtual ~WorkInProgress() = default;

    virtual bool workRunning() const = 0;
    // The question put to the clerk before the work is stopped ("Une conversion est en cours…").
    virtual QString stopQuestion() const = 0;
    // Asks the work to stop after the unit in hand (a date, a packet); `ended` is called once,
    // on the window's thread, when the work has ended, with what it had done.
    virtual void stopThen(std::function<void(const QString& done)> ended) = 0;
};

// The main window's closing while child windows work: the clerk is asked first; on yes every
// work stops after the unit in hand, and once all have ended the clerk is told what was done
// and the main window closes, without a second click.
class CloseAfterWork {
public:
    // The windows whose work runs, from all those given.
    explicit CloseAfterWork(const QList<WorkInProgress*>& windows);

    bool anyRunning() const { return !m_running.isEmpty(); }
    // Every running window's question, then the question of quitting.
    QString question() const;
    // Stops every running work; `allEnded` gets what each had done once the last one has ended.
    void stopAll(std::function<void(const QStringList& done)> allEnded);
    bool stopping() const { return m_stopping; }

private:
    QList<WorkInProgress*> m_running;
    bool m_stopping = false;
};

}  // namespace chronodex::core
