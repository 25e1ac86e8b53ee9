/*
 * Brings up the line to one clock and exchanges framed packets over it. Initialize_Clock turns the
 * record into m_settings, configures the port step by step and dials if the record asks for a
 * modem; TransmitPacket, ReceivePacket and enquire then work on that open port until close(). A
 * packet travels as STX, data, ETX and one check byte. Waiting goes through the shared time source
 * or the port, and failures are passed to showError, which puts them on the memo.
 */
#include "clocklink.h"

#include <QRegularExpression>
#include <functional>

#include "controlbytes.h"
#include "linkresult.h"
#include "memotext.h"
#include "packetcodec.h"
#include "serialport.h"
#include "textsink.h"
#include "timesource.h"

namespace chronodex::clock {

namespace {

constexpr int kBufferSize = 1024;
// ReceivePacket refuses a packet that reaches its limit, so the longest reply accepted holds 255
// bytes.
constexpr int kReplyMaxLength = 256;
constexpr int kReplyTimeoutSeconds = 10;
// Longest pause between two looks at the port while a receive waits.
constexpr int kReceiveSliceMs = 20;

// A phone number is dialled inside a modem command: it may hold dialling characters
// only, never a carriage return mark or a second command.
bool dialableNumber(const QString& number) {
    static const QRegularExpression dialable(QStringLiteral("^[0-9 ()*#,+\\-.WwPpTt@]*$"));
    return dialable.match(number).hasMatch();
}

}  // namespace

// The port, time source and memo are held by reference and must outlive the link. The modem driver
// works on the same port and time source as the packet methods.
ClockLink::ClockLink(SerialPort& port, TimeSource& time, TextSink& memo, PollProgramKind kind)
    : m_port(port), m_time(time), m_memo(memo), m_kind(kind), m_modem(port, time) {}

// True means that the code was an error, so callers negate it to get success.
bool ClockLink::showError(int code) {
    return ShowLinkError(m_memo, code, m_port);
}

void ClockLink::portNotOpened() {
    // The memo's own line names no device: a clerk cannot tell a wrong mapping from a busy port.
    QString reason;
    m_port.winError(reason);
    const QString device = m_port.deviceForPort(m_settings.port);
    // The number is filled in first, then the two texts in a single pass, so a "%3" inside a
    // device name would not be replaced.
    const QString line = QStringLiteral("Port COM%1 (%2) : %3")
                             .arg(m_settings.port + 1)
                             .arg(device.isEmpty() ? QStringLiteral("aucun périphérique associé")
                                                   : QStringLiteral("périphérique ") + device,
                                  reason.isEmpty() ? QStringLiteral("raison inconnue") : reason);
    ShowLine(m_memo, line);
    if (m_portProblem)
        m_portProblem(line);
}

bool ClockLink::Initialize_Clock(const ClockRecord& clock, int attempt) {
    m_clock = clock;
    QStringList invalid;
    mapClockRecord(clock, m_kind, m_settings, &invalid);

    ShowLine(m_memo, QString::asprintf("Essai #%1d  Poincon : ", attempt) + clock.Desc +
                         QString::asprintf("  Port : COM%1d  Baud : ", m_settings.port + 1) + clock.Baud);
    ShowLine(m_memo, QString());

    // A setting that matches no choice would leave the previous clock's value in force and
    // talk to the wrong port or at the wrong speed: the attempt stops here instead.
    if (!invalid.isEmpty()) {
        ShowLine(m_memo,
                 QStringLiteral("Réglage invalide du poinçon : ") + invalid.join(QStringLiteral(", ")));
        return false;
    }

    struct Step {
        std::function<int()> call;
        const char* line;
    };
    // The order matters: reset opens the port with its buffer sizes, and the later calls configure
    // the port it opened. The first failure ends the attempt and shows that step's line.
    const Step steps[] = {
        {[&] { return m_port.reset(m_settings.port, kBufferSize, kBufferSize); },
         "Impossible d''ouvrir le port de communication"},
        {[&] { return m_port.baud(m_settings.baudCode); }, "Impossible de régler la vitesse"},
        {[&] { return m_port.parms(m_settings.parityCode, m_settings.stopCode, m_settings.dataBits); },
         "Impossible de configurer le port de communication"},
        {[&] { return m_port.flow(m_settings.flow); }, "Impossible de régler le contrôle de flux"},
        {[&] { return m_port.dtr('S'); }, "Impossible de régler le DTR"},
        {[&] { return m_port.rts('S'); }, "Impossible de régler le RTS"},
    };
    for (const Step& step : steps) {
        if (showError(step.call())) {
            ShowLine(m_memo, QString::fromUtf8(step.line));
            // Only the opening step has a device and a system reason worth naming; the others fail
            // on a port already open.
            if (&step == &steps[0])
                portNotOpened();
            return false;
        }
    }
    if (clock.Conn_type == QLatin1String("Modem"))
        return Initialize_modem();
    return true;
}

bool ClockLink::Initialize_modem() {
    const QString phone = m_clock.Phone_number;
    if (!dialableNumber(phone)) {
        ShowLine(m_memo, QStringLiteral("Numéro de téléphone invalide : ") + phone);
        return false;
    }
    // The number "555-1234" gives "!ATDT555-1234!".
    const QByteArray dial = "!ATDT" + phone.toLatin1() + "!";

    // At most three resets, left early once the driver reports 0. A third failure does not end the
    // method: the "AT" test below decides whether the modem can be used.
    for (int reset = 0; reset < 3; ++reset) {
        m_modem.sendTo(100, "!ATZ!");
        m_modem.breakOff();
        m_time.wait(100);
        if (m_modem.driver() == 0)
            break;
        m_modem.sendTo(100, "!ATZ!");
        ShowLine(m_memo, QStringLiteral("Modem travail, le programme essai de le réamorcer ..."));
    }

    if (!m_clock.Modem_type.isEmpty()) {
        m_modem.sendTo(100, m_clock.Modem_type.toLatin1());
        RunTheDriver();
    }

    bool connected = false;
    // Up to three rounds, each testing for "OK" before it dials. RunTheDriver comes before each
    // result(), so the result is read once the driver has gone idle.
    for (int round = 0; round < 3 && !connected; ++round) {
        m_time.wait(2000);
        // Drops bytes left from an earlier exchange, which might otherwise be taken for the answer
        // to this round's "AT".
        showError(m_port.rxClear());
        m_modem.sendTo(100, "!AT!");
        RunTheDriver();
        m_modem.waitFor(2000, "OK");
        RunTheDriver();
        if (m_modem.result() < 1) {
            ShowLine(m_memo, QStringLiteral("Erreur, ne répond pas à la chaine d''initialisation ..."));
        } else {
            ShowLine(m_memo, QStringLiteral("Composition ") + phone);
            m_modem.sendTo(125, dial);
            RunTheDriver();
            m_modem.waitFor(40000, "CONNECT 1200");
            RunTheDriver();
            if (m_modem.result() > 0) {
                ShowLine(m_memo, QStringLiteral("Connexion etablie ..."));
                connected = true;
            } else {
                ShowLine(m_memo, QStringLiteral("Erreur de composition ou de connexion ..."));
            }
        }
        // Runs after a successful round too, so that leftovers of the modem's connect message do
        // not precede the first packet.
        showError(m_port.rxClear());
        m_time.wait(2000);
    }
    return connected;
}

// Has no limit of its own: it returns only once driver() gives 0.
bool ClockLink::RunTheDriver() {
    while (m_modem.driver() != 0)
        m_modem.pause();
    return true;
}

bool ClockLink::TransmitPacket(const QByteArray& data) {
    if (data.isEmpty())
        return false;
    const char bcc = static_cast<char>(CalculateBCC(data));
    bool ok = !showError(m_port.putc(ControlByte::STX));
    // The call stands to the left of "&& ok" so that it is made even after an earlier failure; the
    // other way round, one error would cut the rest of the frame.
    ok = !showError(m_port.puts(data)) && ok;
    ok = !showError(m_port.putc(ControlByte::ETX)) && ok;
    ok = !showError(m_port.putc(bcc)) && ok;
    return ok;
}

// The port is read before the clock, so a byte already waiting is delivered even past the
// deadline.
int ClockLink::nextByte(qint64 deadlineMs) {
    for (;;) {
        const int c = m_port.getc();
        if (c >= 0)
            return c;
        const qint64 now = m_time.nowMs();
        if (now > deadlineMs)
            return LinkResult::ByteTimeout;
        // Waits in short slices: 500 ms before the deadline it asks for 20 ms, 5 ms before it for
        // 6 ms. The extra millisecond carries the wait past the deadline, and the lower bound of 1
        // avoids a zero wait.
        m_port.waitForInput(
            static_cast<int>(qBound<qint64>(1, deadlineMs - now + 1, qint64(kReceiveSliceMs))));
        m_time.letEventsThrough();
    }
}

int ClockLink::ReceivePacket(QByteArray& data, int maxLength, int timeoutSeconds) {
    const qint64 deadline = m_time.nowMs() + qint64(timeoutSeconds) * 1000;
    // -1 means that no STX has come yet; from 0 on it counts the data bytes stored. The deadline
    // covers the whole packet, not each byte.
    int count = -1;
    unsigned char check = 0;
    for (;;) {
        // nextByte alone would not stop a steady stream of bytes, since it returns a waiting byte
        // without looking at the time.
        if (m_time.nowMs() >= deadline)
            return LinkResult::Refused;
        const int c = nextByte(deadline);
        if (c < 0)
            return c;
        const char byte = static_cast<char>(c);
        if (byte == ControlByte::STX) {
            // A new start drops what an interrupted packet left behind.
            count = 0;
            check = 0;
            data.clear();
            continue;
        }
        // Bytes ahead of the first STX are noise and enter neither the data nor the check.
        if (count == -1)
            continue;
        if (byte == ControlByte::ETX) {
            // The check is the XOR of the data and ETX, without STX: for the data "A", 0x41 ^ 0x03
            // = 0x42.
            check ^= static_cast<unsigned char>(ControlByte::ETX);
            if (count == maxLength)
                return LinkResult::PacketTooLong;
            const int bcc = nextByte(deadline);
            if (bcc < 0)
                return bcc;
            const bool endOfRecords = isEndOfRecords(data);
            if (bcc < 0x30 && !endOfRecords)
                return LinkResult::Refused;
            // An end-of-records packet is acknowledged whatever its check byte. If the ACK cannot
            // be sent the packet counts as refused, although data is already filled.
            if (bcc == check || endOfRecords)
                return m_port.putc(ControlByte::ACK) < 0 ? LinkResult::Refused : count;
            m_port.putc(ControlByte::NAK);
            return LinkResult::Refused;
        }
        check ^= static_cast<unsigned char>(c);
        // Tested before the byte is stored, so data never grows beyond maxLength.
        if (count == maxLength)
            return LinkResult::PacketTooLong;
        ++count;
        data.append(byte);
    }
}

bool ClockLink::enquire() {
    // The result is not needed: a failed send has already been shown, and success rests on the
    // reply, whose content is dropped.
    TransmitPacket("?001");
    QByteArray reply;
    return !showError(ReceivePacket(reply, kReplyMaxLength, kReplyTimeoutSeconds));
}

void ClockLink::sendControl(char byte) {
    showError(m_port.putc(byte));
}

void ClockLink::close() {
    m_port.done();
}

}  // namespace chronodex::clock
