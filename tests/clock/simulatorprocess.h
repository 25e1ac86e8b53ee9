#pragma once

#include <QByteArrayList>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

// One clock simulator for a test: started on a new pseudo-terminal, stopped when the
// object goes. What it received is read back from its log.
//
// The simulator logs a packet when it reads it, which may be after the computer's side has sent
// it and gone on: a test looks at the log once the simulator has ended (waitForEnd) or once the
// log holds what it waits for (waitForReceived), never right after its own side has finished.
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
    // Waits until the log holds at least `lines` lines, for a simulator that does not end by
    // itself (a dialogue without EOT); true when it does.
    bool waitForReceived(int lines) const;

private:
    // How long a test waits for the simulator: far longer than it ever takes, even on a loaded
    // machine; the waits end as soon as it is done.
    static constexpr int kPatienceMs = 60000;

    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_path;
};
