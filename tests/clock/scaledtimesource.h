#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QList>

#include "clockprotocol/timesource.h"

// Time for runs against the simulator: real time runs `scale` times faster, and the waits
// return at once (they are recorded). A 10-second receive time-out then lasts half a second
// with scale 20, while a simulator that answers at once is never late. The scale may change in
// the middle of a run: the time passed so far stays as it was.
class ScaledTimeSource : public chronodex::clock::TimeSource {
public:
    explicit ScaledTimeSource(int scale = 20) : m_scale(scale) { m_real.start(); }

    qint64 nowMs() override {
        advance();
        return m_passed + m_waited;
    }
    void wait(int ms) override {
        waits.append(ms);
        m_waited += ms;
    }
    void letEventsThrough() override { QCoreApplication::processEvents(); }
    QDateTime currentDateTime() override { return start.addMSecs(nowMs()); }

    void setScale(int scale) {
        advance();
        m_scale = scale;
    }

    QList<int> waits;
    QDateTime start{QDate(2003, 3, 5), QTime(9, 7)};

private:
    void advance() {
        const qint64 real = m_real.elapsed();
        m_passed += (real - m_realSeen) * m_scale;
        m_realSeen = real;
    }

    QElapsedTimer m_real;
    int m_scale;
    qint64 m_realSeen = 0;
    qint64 m_passed = 0;
    qint64 m_waited = 0;
};
