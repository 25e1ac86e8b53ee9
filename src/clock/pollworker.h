#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <memory>

#include "pollsession.h"

class QThread;

namespace chronodex::clock {
class StoppableTimeSource;

// One run of a polling session as a window asks for it.
struct PollJob {
    enum class Kind {
        MainProgram,  // the clock of `branch` and `model`, the operation of Sys_counter, then the pause
        AllClocks,    // the poll program's "*": fetch from every active clock, then the pause
        OneClock,     // the poll program's three arguments, then the pause
        Buttons,      // a button of the clock list: `operation` on every active clock, no pause
    };
    Kind kind = Kind::MainProgram;
    int operation = PollOperation::FetchPunches;
    int branch = 0;
    QString model;
    // The data folder whose store the worker opens with a connection of its own.
    QString storeFolder;
    // Program kind, folder of the punch data files, SelSucc, date format. The error box is
    // the worker's: it becomes the signal errorShown.
    PollSessionOptions options;
    // Above 1 the waits and time-outs pass that many times faster (tests, trials).
    int timeScale = 1;
};

// Runs a polling session on a thread of its own with its own data engine connection, so that
// the window stays responsive through the waits of a poll. What the session writes on its memo
// arrives through signals in the order written. A stop ends the waits at once and the fetch
// after the packet in hand; the port is closed either way.
class PollWorker : public QObject {
    Q_OBJECT
public:
    explicit PollWorker(QObject* parent = nullptr);
    ~PollWorker() override;

    // False when a run is still going on.
    bool start(const PollJob& job);
    void requestStop();
    bool isRunning() const { return m_thread != nullptr; }
    bool stopRequested() const;
    // Blocks until the run has ended (the window is going away).
    void waitForEnd();

signals:
    void textAppended(const QString& run);
    void lineEnded();
    void cleared();
    // A failure that the window shows in a box with the caption "Erreur".
    void errorShown(const QString& text);
    // The run has ended; `done` when every clock served was done with.
    void finished(bool done);

private:
    void run(const PollJob& job);
    void threadEnded();

    QThread* m_thread = nullptr;
    std::unique_ptr<StoppableTimeSource> m_time;
    std::atomic_bool m_done{false};
};

}  // namespace chronodex::clock
