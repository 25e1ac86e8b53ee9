#pragma once

#include <QByteArrayList>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

// One clock simulator for a test: started on a new pseudo-terminal, stopped when the
// object goes. What it received is read back from its log.
class SimulatorProcess {
public:
    // `records`: the packets to serve; `arguments`: further options (faults).
    SimulatorProcess(const QByteArrayList& records, const QStringList& arguments = {});
    ~SimulatorProcess();

    bool started() const { return !m_path.isEmpty(); }
    QString path() const { return m_path; }
    // The packets and modem commands received, one per line, "<EOT>" for EOT.
    QByteArrayList received() const;
    // Waits for the simulator to end by itself (after its dialogues); true when it did.
    bool waitForEnd();

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_path;
};
