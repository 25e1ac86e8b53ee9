/*
 * Runs a session on real time: milliseconds count from construction, waits block the calling
 * thread, and pending events are processed only when an application object exists.
 */
#include "timesource.h"

#include <QCoreApplication>
#include <QThread>

SystemTimeSource::SystemTimeSource() {
    m_timer.start();
}

qint64 SystemTimeSource::nowMs() {
    return m_timer.elapsed();
}

void SystemTimeSource::wait(int ms) {
    if (ms > 0)
        QThread::msleep(static_cast<unsigned long>(ms));
}

void SystemTimeSource::letEventsThrough() {
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

QDateTime SystemTimeSource::currentDateTime() {
    return QDateTime::currentDateTime();
}
