/*
 * Runs the clock simulator as a child process: the records go into a temporary file, and the first
 * line it prints is the path of its terminal.
 */
#include "simulatorprocess.h"

#include <QFile>

SimulatorProcess::SimulatorProcess(const QByteArrayList& records, const QStringList& arguments) {
    QFile file(m_dir.filePath("records.txt"));
    if (!file.open(QIODevice::WriteOnly))
        return;
    for (const QByteArray& record : records)
        file.write(record + '\n');
    file.close();
    QStringList all{"--records", file.fileName(), "--received", m_dir.filePath("received.txt")};
    m_process.start(QStringLiteral(CLOCKSIM_PATH), all + arguments);
    if (!m_process.waitForStarted(5000))
        return;
    // Waits for a whole line; a time-out or an early exit ends the loop too, and with no output
    // the path stays empty, which started() reports.
    while (!m_process.canReadLine() && m_process.waitForReadyRead(5000)) {
    }
    m_path = QString::fromLocal8Bit(m_process.readLine().trimmed());
}

SimulatorProcess::~SimulatorProcess() {
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(2000))
            m_process.kill();
        m_process.waitForFinished(2000);
    }
}

QByteArrayList SimulatorProcess::received() const {
    QFile file(m_dir.filePath("received.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A final newline makes split() return an empty last element, which is no packet.
    QByteArrayList lines = file.readAll().split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool SimulatorProcess::waitForEnd() {
    return m_process.state() == QProcess::NotRunning || m_process.waitForFinished(5000);
}
