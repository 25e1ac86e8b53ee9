/*
 * Runs the simulator as a child process and exchanges data with it through files in a temporary
 * directory: the packets are written before the start and the log is read back from disk. The
 * constructor gives up early when the file cannot be opened or the process does not start, which
 * leaves the path empty and started() false.
 */
#include "simulatorprocess.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

SimulatorProcess::SimulatorProcess(const QByteArrayList& records, const QStringList& arguments) {
    QFile file(m_dir.filePath("records.txt"));
    if (!file.open(QIODevice::WriteOnly))
        return;
    for (const QByteArray& record : records)
        file.write(record + '\n');
    file.close();
    QStringList all{"--records", file.fileName(), "--received", m_dir.filePath("received.txt")};
    m_process.start(QStringLiteral(CLOCKSIM_PATH), all + arguments);
    if (!m_process.waitForStarted(kPatienceMs))
        return;
    // The simulator names its pseudo-terminal on its first line once the terminal is open.
    const QDeadlineTimer deadline(kPatienceMs);
    // The line may already be buffered, so canReadLine is asked before waiting. A wait that fails,
    // by time-out or by the end of the process, ends the loop.
    while (!m_process.canReadLine() && m_process.waitForReadyRead(int(deadline.remainingTime()))) {
    }
    m_path = QString::fromLocal8Bit(m_process.readLine().trimmed());
}

SimulatorProcess::~SimulatorProcess() {
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(2000))
            m_process.kill();
        // After a kill this collects the ended process; after a normal end it returns at once.
        m_process.waitForFinished(2000);
    }
}

QByteArrayList SimulatorProcess::received() const {
    QFile file(m_dir.filePath("received.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArrayList lines = file.readAll().split('\n');
    // A log of "?001\n" splits into "?001" and an empty last element, which is no packet.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool SimulatorProcess::waitForEnd() {
    // waitForFinished returns false for a process that has already ended, so the state is checked
    // first.
    return m_process.state() == QProcess::NotRunning || m_process.waitForFinished(kPatienceMs);
}

bool SimulatorProcess::waitForReceived(int lines) const {
    const QDeadlineTimer deadline(kPatienceMs);
    for (;;) {
        // Only whole lines count: the simulator may be writing the next one.
        QFile file(m_dir.filePath("received.txt"));
        if (file.open(QIODevice::ReadOnly) && file.readAll().count('\n') >= lines)
            return true;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(10);
    }
}
