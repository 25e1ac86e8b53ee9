#pragma once

#include <QDateTime>
#include <QElapsedTimer>

namespace chronodex::clock {

// Every wait and every reading of the clock in the link layer and the polling session
// goes through here, so that tests can run the 12-second pauses in no time.
class TimeSource {
public:
    virtual ~TimeSource() = default;
    // A free-running millisecond count.
    virtual qint64 nowMs() = 0;
    // Blocks for `ms` milliseconds.
    virtual void wait(int ms) = 0;
    // Lets the window handle its pending events while a loop waits for a byte.
    virtual void letEventsThrough() = 0;
    // The computer's date and time: names of the data files, the clock's new time.
    virtual QDateTime currentDateTime() = 0;
};

// Real time; the waits block; pending events are processed while receiving. With a scale
// above 1 the waits and time-outs pass that many times faster (trials of the programs
// against the clock simulator); the date and time of day stay real.
class SystemTimeSource : public TimeSource {
public:
    explicit SystemTimeSource(int scale = 1);
    qint64 nowMs() override;
    void wait(int ms) override;
    void letEventsThrough() override;
    QDateTime currentDateTime() override;

private:
    QElapsedTimer m_timer;
    int m_scale;
};

}  // namespace chronodex::clock
