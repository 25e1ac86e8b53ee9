/*
 * Supplies real time, optionally sped up by a scale that applies to the counter and the waits
 * alike.
 */
#include "timesource.h"

#include <QCoreApplication>
#include <QThread>

namespace chronodex::clock {

SystemTimeSource::SystemTimeSource(int scale) : m_scale(qMax(1, scale)) {
    m_timer.start();
}

qint64 SystemTimeSource::nowMs() {
    return m_timer.elapsed() * m_scale;
}

void SystemTimeSource::wait(int ms) {
    // At scale 10, wait(25) sleeps 2 ms and wait(9) returns at once.
    if (ms >= m_scale)
        QThread::msleep(static_cast<unsigned long>(ms / m_scale));
}

void SystemTimeSource::letEventsThrough() {
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

QDateTime SystemTimeSource::currentDateTime() {
    return QDateTime::currentDateTime();
}

}  // namespace chronodex::clock
