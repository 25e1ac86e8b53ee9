/*
 * Plays a time clock over an open file descriptor, in a single thread. The main loop reads bytes
 * and passes them one by one to the modem handler or the clock-protocol handler, depending on the
 * current phase. The protocol handler assembles packets, answers enquiries and keeps the last
 * frame and a waiting flag, on which a later ACK or NAK acts. With a baud rate set, each direction
 * has its own deadline on the monotonic clock, and a paced answer also holds up reading.
 */
#include "clocksimulator.h"

#include <poll.h>
#include <unistd.h>
#include <cerrno>

#include "clockprotocol/controlbytes.h"
#include "clockprotocol/packetcodec.h"

using namespace chronodex::clock;

namespace {

constexpr long kNanosPerSecond = 1000000000L;

timespec now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t;
}

timespec plus(timespec t, const timespec& d) {
    t.tv_sec += d.tv_sec;
    t.tv_nsec += d.tv_nsec;
    if (t.tv_nsec >= kNanosPerSecond) {
        t.tv_nsec -= kNanosPerSecond;
        ++t.tv_sec;
    }
    return t;
}

bool before(const timespec& a, const timespec& b) {
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

timespec later(const timespec& a, const timespec& b) {
    return before(a, b) ? b : a;
}

// The deadline is absolute, so starting again after a signal does not lengthen the wait.
// clock_nanosleep returns the error number itself instead of setting errno.
void sleepUntil(const timespec& t) {
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {
    }
}

// Relies on framePacket() putting the check byte last; the data and the rest of the framing stay
// as they were.
QByteArray frameWithCheck(const QByteArray& data, char check) {
    QByteArray frame = framePacket(data);
    frame[frame.size() - 1] = check;
    return frame;
}

}  // namespace

// The options are held by reference and must outlive the simulator.
ClockSimulator::ClockSimulator(int fd, const SimOptions& options)
    : m_fd(fd), m_options(options), m_modemPhase(options.modem) {
    if (options.baud > 0) {
        // At 1200 baud this gives 10000000000 / 1200 = 8333333 ns for a byte.
        const long nanos = 10L * kNanosPerSecond / options.baud;  // start, 8 data and stop bit
        m_byteTime = {nanos / kNanosPerSecond, nanos % kNanosPerSecond};
    }
    if (!options.receivedFile.isEmpty()) {
        m_received.setFileName(options.receivedFile);
        m_received.open(QIODevice::WriteOnly | QIODevice::Append);
    }
}

int ClockSimulator::run() {
    char buffer[512];
    while (!m_finished) {
        pollfd p{m_fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, 1000);
        if (ready <= 0 || !(p.revents & POLLIN)) {
            // poll() reported a hang-up or an error without data and would return at once again,
            // so the pause keeps the loop from spinning.
            if (ready > 0)
                usleep(10000);
            continue;
        }
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n <= 0) {
            usleep(10000);
            continue;
        }
        const timespec arrived = now();
        // Bytes that follow the final EOT in the same buffer are dropped.
        for (ssize_t i = 0; i < n && !m_finished; ++i) {
            if (m_options.baud > 0) {
                // A byte is due one byte time after the later of its arrival and the previous
                // byte's deadline. At 1200 baud, three bytes read together on an idle line are
                // handled about 8.3, 16.7 and 25 ms after arrival.
                m_rxFreeAt = plus(later(arrived, m_rxFreeAt), m_byteTime);
                sleepUntil(m_rxFreeAt);
            }
            // Tested for each byte, because a dial command in this buffer may have just switched
            // the phase.
            if (m_modemPhase)
                onModemByte(buffer[i]);
            else
                onClockByte(buffer[i]);
        }
    }
    return 0;
}

void ClockSimulator::write(const QByteArray& bytes) {
    if (m_options.baud <= 0) {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(m_fd, bytes.constData() + done, bytes.size() - done);
            if (n < 0 && errno != EINTR && errno != EAGAIN)
                return;
            // A short write goes on from where it stopped; an interrupted one returns -1, which
            // counts as no progress.
            done += qMax<ssize_t>(n, 0);
        }
        return;
    }
    // The bytes of one write leave back to back, as from a UART's queue: each is due one
    // byte time after the one before, so a late wake-up of this process is caught up
    // instead of slowing the line down.
    m_txFreeAt = later(now(), m_txFreeAt);
    for (char byte : bytes) {
        m_txFreeAt = plus(m_txFreeAt, m_byteTime);
        sleepUntil(m_txFreeAt);
        while (::write(m_fd, &byte, 1) < 0 && (errno == EINTR || errno == EAGAIN)) {
        }
    }
}

void ClockSimulator::logReceived(const QByteArray& line) {
    if (!m_received.isOpen())
        return;
    m_received.write(line + '\n');
    m_received.flush();
}

void ClockSimulator::onModemByte(char c) {
    if (c != '\r' && c != '\n') {
        m_modemLine.append(c);
        return;
    }
    // The LF of a CR LF pair arrives here as an empty line and is ignored.
    const QByteArray command = m_modemLine.trimmed().toUpper();
    m_modemLine.clear();
    if (command.isEmpty())
        return;
    logReceived(command);
    // Must be tested before the plain AT prefix, which would match a dial command too.
    if (command.startsWith("ATD")) {
        write("\r\n" + m_options.connectText + "\r\n");
        // A modem that reports no connection stays in command mode.
        m_modemPhase = !m_options.connectText.startsWith("CONNECT");
    } else if (command.startsWith("AT")) {
        write("\r\nOK\r\n");
    } else {
        write("\r\nERROR\r\n");
    }
}

void ClockSimulator::onClockByte(char c) {
    switch (m_state) {
        case State::InPacket:
            if (c == ControlByte::ETX)
                m_state = State::AwaitBcc;
            else if (c == ControlByte::STX)
                m_packet.clear();
            else
                m_packet.append(c);
            return;
        case State::AwaitBcc:
            // The byte after ETX is the check byte whatever its value, even when it equals a
            // control byte. The cast keeps values from 0x80 up from comparing as negative where
            // char is signed.
            m_state = State::Idle;
            onPacket(m_packet, static_cast<unsigned char>(c) == CalculateBCC(m_packet));
            return;
        case State::Idle:
            break;
    }
    switch (c) {
        case ControlByte::STX:
            m_packet.clear();
            m_state = State::InPacket;
            break;
        case ControlByte::ENQ:
            answerEnquiry();
            break;
        case ControlByte::ACK:
            // The flag lets one ACK advance by one record at most; a repeated ACK changes nothing,
            // nor does one that answers the closing SUB.
            if (m_awaitingAck && m_lastWasRecord)
                ++m_recordIndex;
            m_awaitingAck = false;
            break;
        case ControlByte::NAK:
            // The record index stays put, so the next ENQ serves the same record. An immediate
            // resend repeats the stored frame unchanged, including an altered check byte.
            if (m_awaitingAck && m_options.resendOnNak)
                write(m_lastFrame);
            break;
        case ControlByte::EOT:
            logReceived("<EOT>");
            m_awaitingAck = false;
            ++m_sessionsDone;
            // With sessions at 2 the second EOT ends run(); with 0 it goes on. The record position
            // is reset by the next "?001", not here.
            m_finished = m_options.sessions > 0 && m_sessionsDone >= m_options.sessions;
            break;
        default:
            break;
    }
}

void ClockSimulator::onPacket(const QByteArray& data, bool checkOk) {
    logReceived(data);
    if (m_options.noAnswer)
        return;
    write(QByteArray(1, checkOk ? ControlByte::ACK : ControlByte::NAK));
    // The ACK goes out before the reply packet, and the records and answer numbers start over for
    // the new dialogue.
    if (checkOk && data == "?001") {
        m_recordIndex = 0;
        m_answerNumber = 0;
        m_awaitingAck = false;
        write(framePacket("001"));
    }
}

void ClockSimulator::answerEnquiry() {
    if (m_options.noAnswer)
        return;
    // Counted before the silent test, so an unanswered ENQ uses up a number. With 2 silent, the
    // first ENQ gets record 0, the second nothing and, if record 0 was acknowledged, the third
    // gets record 1.
    const int answer = ++m_answerNumber;
    if (m_options.silent.contains(answer))
        return;
    m_lastWasRecord = m_recordIndex < m_options.records.size();
    QByteArray data = m_lastWasRecord ? m_options.records.at(m_recordIndex) : QByteArray(1, ControlByte::SUB);
    if (m_options.longPacket.contains(answer))
        data = QByteArray(256, '9');
    // Computed after the long-packet replacement, so that packet carries a matching check byte
    // unless another fault changes it.
    char check = static_cast<char>(CalculateBCC(data));
    if (m_options.wrongBcc.contains(answer))
        check ^= 0x01;
    // Comes after the wrong-check fault and so wins when a number is in both lists.
    if (m_options.lowBcc.contains(answer))
        check = 0x01;
    m_lastFrame = frameWithCheck(data, check);
    m_awaitingAck = true;
    // The noise is not part of the stored frame, so a resend on NAK goes out without it.
    if (m_options.noise.contains(answer))
        write(QByteArray("Z\x7f", 2) + ControlByte::ACK + '\0' + ControlByte::ACK);
    write(m_lastFrame);
}
