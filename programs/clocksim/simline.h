#pragma once

#include <QByteArray>
#include <QString>

// The simulator's end of the line: a new pseudo-terminal or a serial device, raw mode.
class SimLine {
public:
    ~SimLine();
    // Creates a pseudo-terminal; path() is the device that the computer side opens.
    bool openPseudoTerminal(QString& error);
    bool openDevice(const QString& device, int baud, QString& error);

    int fd() const { return m_fd; }
    QString path() const { return m_path; }

private:
    int m_fd = -1;
    // The simulator holds the pseudo-terminal's other end open itself, so that the
    // computer side closing and opening it again between attempts never hangs the line up.
    int m_peerFd = -1;
    QString m_path;
};
