#pragma once

#include <QByteArray>
#include <functional>

#include "clockrecord.h"
#include "linksettings.h"
#include "modemdriver.h"

namespace chronodex::clock {

class SerialPort;
class TextSink;
class TimeSource;

// The link layer between a polling session and one clock: opens and configures the port
// from a clock record, dials the modem where the record asks for one, and exchanges
// framed packets. Every failure is shown as a line on the memo.
class ClockLink {
public:
    ClockLink(SerialPort& port, TimeSource& time, TextSink& memo,
              PollProgramKind kind = PollProgramKind::MainProgram);

    // Fills the link settings from `clock`, shows the attempt line, opens and configures
    // the port and dials when `Conn_type` is "Modem". True when the link is up.
    bool Initialize_Clock(const ClockRecord& clock, int attempt);
    // Resets the modem, sends the initialisation string, checks that the modem answers
    // and dials. True when the modem reports "CONNECT 1200".
    bool Initialize_modem();
    // Advances the modem driver until it is idle; always true.
    bool RunTheDriver();
    // Sends one packet; nothing and false for empty data.
    bool TransmitPacket(const QByteArray& data);
    // Receives one packet into `data` and answers it with ACK or NAK. Returns the number of
    // data bytes or a negative code (-1 time-up, refused or unanswered; -3 too long;
    // -100 time-out while waiting for a byte).
    int ReceivePacket(QByteArray& data, int maxLength, int timeoutSeconds);

    // Sends the enquiry "?001" and receives its reply; a failure is shown.
    bool enquire();
    // Sends one control byte alone (ENQ, EOT); a failure is shown.
    void sendControl(char byte);
    // Closes the port (harmless when closed).
    void close();

    const LinkSettings& settings() const { return m_settings; }
    const ClockRecord& clock() const { return m_clock; }
    SerialPort& port() { return m_port; }
    TimeSource& time() { return m_time; }
    TextSink& memo() { return m_memo; }
    // Called with the line that names the port, its device and the system's reason when the port
    // cannot be opened (an unattended program also prints it on standard error).
    void setPortProblemHandler(std::function<void(const QString&)> handler) {
        m_portProblem = std::move(handler);
    }

private:
    // The next byte, waiting for it until the deadline; ByteTimeout when none came.
    int nextByte(qint64 deadlineMs);
    bool showError(int code);
    // Adds the line naming the port, its device and the reason it did not open.
    void portNotOpened();

    SerialPort& m_port;
    TimeSource& m_time;
    TextSink& m_memo;
    std::function<void(const QString&)> m_portProblem;
    PollProgramKind m_kind;
    ModemDriver m_modem;
    LinkSettings m_settings;
    ClockRecord m_clock;
};

}  // namespace chronodex::clock
