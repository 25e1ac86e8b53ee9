#pragma once

#include <QByteArray>

namespace chronodex::clock {

class SerialPort;
class TimeSource;

// A small modem driver on the clock's serial port: it sends a text at a pace, waits for a
// reply with a time-out and reports the result. It works in steps: each call of driver()
// does what is due and tells whether work remains, so the caller's loop decides how to wait.
// In the texts sent, "!" stands for a carriage return.
class ModemDriver {
public:
    ModemDriver(SerialPort& port, TimeSource& time) : m_port(port), m_time(time) {}

    // Queues `text` for the modem, one character every `paceMs` milliseconds; the first
    // goes out at once.
    void sendTo(int paceMs, const QByteArray& text);
    // Abandons what the driver is doing.
    void breakOff();
    // Advances the driver: 0 when it is idle, non-zero while it works.
    int driver();
    // Starts waiting up to `timeoutMs` for `reply` among the bytes the modem sends.
    void waitFor(int timeoutMs, const QByteArray& reply);
    // After the driver is idle: 1 when the awaited reply came, 0 when it did not.
    int result() const { return m_result; }
    // Waits until the next step of the driver is due (or a byte comes).
    void pause();

private:
    enum class State { Idle, Sending, Waiting };

    SerialPort& m_port;
    TimeSource& m_time;
    State m_state = State::Idle;
    QByteArray m_pending;
    int m_paceMs = 0;
    qint64 m_nextDueMs = 0;
    QByteArray m_expected;
    QByteArray m_heard;
    qint64 m_deadlineMs = 0;
    int m_result = 0;
};

}  // namespace chronodex::clock
