#pragma once

#include <QElapsedTimer>
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "clockprotocol/timesource.h"

namespace chronodex::clock {

// Time for a session that runs on a worker thread: the waits end early when a stop is asked
// for, so that closing a window never waits out a 12-second pause. With a scale above 1 the
// waits and time-outs pass that many times faster (tests and trials against the simulator).
class StoppableTimeSource : public TimeSource {
public:
    explicit StoppableTimeSource(int scale = 1);

    qint64 nowMs() override;
    void wait(int ms) override;
    void letEventsThrough() override;
    QDateTime currentDateTime() override;

    // Ends the wait in progress and every later one at once. Any thread may call it.
    void stop();
    const std::atomic_bool& stopFlag() const { return m_stopped; }

private:
    QElapsedTimer m_timer;
    int m_scale;
    std::atomic_bool m_stopped{false};
    std::mutex m_mutex;
    std::condition_variable m_wake;
};

}  // namespace chronodex::clock
