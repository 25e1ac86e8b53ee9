/*
 * Runs a scaled clock and waits on a condition variable that stop can interrupt from another
 * thread; once set, the stop flag is not reset here.
 */
#include "stoppabletimesource.h"

#include <QCoreApplication>
#include <chrono>

namespace chronodex::clock {

StoppableTimeSource::StoppableTimeSource(int scale) : m_scale(qMax(1, scale)) {
    m_timer.start();
}

qint64 StoppableTimeSource::nowMs() {
    return m_timer.elapsed() * m_scale;
}

void StoppableTimeSource::wait(int ms) {
    std::unique_lock lock(m_mutex);
    m_wake.wait_for(lock, std::chrono::milliseconds(ms / m_scale), [this] { return m_stopped.load(); });
}

void StoppableTimeSource::letEventsThrough() {
    // The events of the calling thread only: the serial port's notifications on a worker.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

QDateTime StoppableTimeSource::currentDateTime() {
    return QDateTime::currentDateTime();
}

void StoppableTimeSource::stop() {
    {
        // Taking the mutex keeps the flag from changing between a waiter's check and its sleep,
        // where the notification would be lost.
        std::lock_guard lock(m_mutex);
        m_stopped = true;
    }
    m_wake.notify_all();
}

}  // namespace chronodex::clock
