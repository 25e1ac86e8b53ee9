#pragma once

#include <QList>

#include "clockprotocol/timesource.h"

// Virtual time: waits return at once and are recorded; each look for events lets one
// millisecond pass, so that time-outs end.
class FakeTimeSource : public chronodex::clock::TimeSource {
public:
    qint64 nowMs() override { return m_now; }
    void wait(int ms) override {
        waits.append(ms);
        m_now += ms;
    }
    void letEventsThrough() override { ++m_now; }
    QDateTime currentDateTime() override { return start.addMSecs(m_now); }

    QList<int> waits;
    QDateTime start{QDate(2003, 3, 5), QTime(9, 7)};

private:
    qint64 m_now = 0;
};
