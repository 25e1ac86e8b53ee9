/*
 * Sends paced text to a modem and listens for a reply through a state machine that never blocks
 * inside driver(). sendTo and waitFor set up the work; the caller then alternates driver() and
 * pause() until driver() returns 0, and reads result() after a wait. Sending must be finished
 * before waitFor, which discards unsent text.
 */
#include "modemdriver.h"

#include "serialport.h"
#include "timesource.h"

namespace chronodex::clock {

namespace {

char modemChar(char c) {
    return c == '!' ? '\r' : c;
}

}  // namespace

void ModemDriver::sendTo(int paceMs, const QByteArray& text) {
    m_pending += text;
    m_paceMs = qMax(paceMs, 0);
    // Text added during sending joins the queue and keeps the running schedule.
    if (m_state != State::Sending) {
        m_state = State::Sending;
        m_nextDueMs = m_time.nowMs();
    }
    driver();
}

void ModemDriver::breakOff() {
    m_pending.clear();
    m_expected.clear();
    m_state = State::Idle;
}

int ModemDriver::driver() {
    switch (m_state) {
        case State::Idle:
            return 0;
        case State::Sending:
            while (!m_pending.isEmpty() && m_time.nowMs() >= m_nextDueMs) {
                m_port.putc(modemChar(m_pending.front()));
                m_pending.remove(0, 1);
                // Stepping from the due time, not from now, lets a late call catch up: at pace
                // 100, a call 250 ms after the start sends three characters.
                m_nextDueMs += m_paceMs;
            }
            if (m_pending.isEmpty())
                m_state = State::Idle;
            return m_state == State::Idle ? 0 : 1;
        case State::Waiting:
            for (int c = m_port.getc(); c >= 0; c = m_port.getc()) {
                m_heard.append(static_cast<char>(c));
                // Searching everything heard finds a reply split over several calls; bytes after
                // the match stay in the port.
                if (m_heard.contains(m_expected)) {
                    m_result = 1;
                    m_state = State::Idle;
                    return 0;
                }
            }
            // Checked after reading, so a reply already received beats an expired deadline.
            if (m_time.nowMs() >= m_deadlineMs) {
                m_result = 0;
                m_state = State::Idle;
                return 0;
            }
            return 1;
    }
    return 0;
}

void ModemDriver::waitFor(int timeoutMs, const QByteArray& reply) {
    m_pending.clear();
    m_expected = reply;
    m_heard.clear();
    m_result = 0;
    m_deadlineMs = m_time.nowMs() + timeoutMs;
    m_state = State::Waiting;
}

void ModemDriver::pause() {
    if (m_state == State::Sending) {
        m_time.wait(static_cast<int>(qMax<qint64>(1, m_nextDueMs - m_time.nowMs())));
    } else if (m_state == State::Waiting) {
        // Sleeps 1 to 20 ms at a time so that window events are handled regularly during a long
        // wait.
        m_port.waitForInput(static_cast<int>(qBound<qint64>(1, m_deadlineMs - m_time.nowMs(), qint64(20))));
        m_time.letEventsThrough();
    }
}

}  // namespace chronodex::clock
