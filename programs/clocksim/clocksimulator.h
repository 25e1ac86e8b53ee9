#pragma once

#include <QByteArray>
#include <QFile>
#include <ctime>

#include "simoptions.h"

// Plays one clock on a line: modem commands first when asked, then the clock protocol.
// It answers the enquiry "?001", serves one punch record per ENQ and then SUB, moves on
// to the next record only after the computer's ACK, logs the packets it receives and
// stops after the dialogues it was told to serve.
class ClockSimulator {
public:
    ClockSimulator(int fd, const SimOptions& options);
    // Serves until the dialogues are done; the exit status.
    int run();

private:
    void onModemByte(char c);
    void onClockByte(char c);
    void onPacket(const QByteArray& data, bool checkOk);
    void answerEnquiry();
    void sendRecord();
    void logReceived(const QByteArray& line);
    void write(const QByteArray& bytes);
    // Waits until a received byte has crossed the emulated line.
    void receivePaced();

    int m_fd;
    const SimOptions& m_options;
    QFile m_received;
    timespec m_byteTime{};
    timespec m_txFreeAt{};
    timespec m_rxFreeAt{};

    bool m_modemPhase = false;
    QByteArray m_modemLine;

    enum class State { Idle, InPacket, AwaitBcc } m_state = State::Idle;
    QByteArray m_packet;
    qsizetype m_recordIndex = 0;
    int m_answerNumber = 0;
    bool m_awaitingAck = false;
    bool m_lastWasRecord = false;
    QByteArray m_lastFrame;
    int m_sessionsDone = 0;
    bool m_finished = false;
};
