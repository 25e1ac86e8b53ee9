/*
 * Drives a serial line through QSerialPort and turns each outcome into zero, a byte, a byte count
 * or a LinkResult code. reset() claims the device name in a set shared by the whole process, opens
 * the device and notes whether it is a pseudo-terminal. The settings, writes and reads need that
 * open port and answer BadPort without it. done() closes the port and gives the claim back; the
 * destructor calls it too.
 */
#include "qtserialport.h"

#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QThread>
#include <cerrno>
#include <cstring>

#include "clockprotocol/linkresult.h"

namespace chronodex::clock {

namespace {

// Devices open through this layer in this process, so that a second operation cannot
// take a port that one is using.
QMutex devicesInUseMutex;
QSet<QString> devicesInUse;

// The look-up and the insertion happen under one lock, so two threads asking for the same device
// cannot both get it.
bool claimDevice(const QString& device) {
    QMutexLocker lock(&devicesInUseMutex);
    if (devicesInUse.contains(device))
        return false;
    devicesInUse.insert(device);
    return true;
}

void releaseDevice(const QString& device) {
    QMutexLocker lock(&devicesInUseMutex);
    devicesInUse.remove(device);
}

// The canonical path follows symbolic links, so a link that leads to /dev/pts/3 is recognised. It
// is empty for a path that does not exist, hence the second test on the name as given.
bool pseudoTerminalPath(const QString& device) {
    const QString path = QFileInfo(device).canonicalFilePath();
    return path.startsWith(QLatin1String("/dev/pts/")) || device.startsWith(QLatin1String("/dev/pts/"));
}

}  // namespace

QtSerialPort::QtSerialPort(PortNameMap names) : m_names(std::move(names)) {}

QtSerialPort::~QtSerialPort() {
    done();
}

// Keeps the port's text and number for winError() before clearError() wipes them, then hands the
// code back so that callers can return it directly.
int QtSerialPort::fail(int code) {
    if (m_port) {
        m_errorText = m_port->errorString();
        m_errorNumber = static_cast<int>(m_port->error());
        m_port->clearError();
    }
    return code;
}

int QtSerialPort::reset(int port, int rxBufferSize, int txBufferSize) {
    if (port < 0)
        return LinkResult::BadPort;
    if (rxBufferSize <= 0 || txBufferSize <= 0)
        return LinkResult::OutOfRange;
    if (isOpen())
        return LinkResult::AlreadyOpen;
    const QString device = m_names.deviceForPort(port);
    if (device.isEmpty()) {
        // No system call has failed here, so the text is set by hand and the number is 0.
        m_errorText = QStringLiteral(
            "aucun périphérique n'est associé à ce port dans la section [Ports] "
            "du fichier de réglages");
        m_errorNumber = 0;
        return LinkResult::BadPort;
    }
    // The claim comes after the argument checks, so the returns above have nothing to give back.
    if (!claimDevice(device))
        return LinkResult::AlreadyOpen;

    m_device = device;
    m_port = std::make_unique<QSerialPort>();
    m_port->setPortName(device);
    m_port->setReadBufferSize(rxBufferSize);
    // A successful call does not reset errno, so it is zeroed first; a value found after the
    // failed open then belongs to this attempt.
    errno = 0;
    if (!m_port->open(QIODevice::ReadWrite)) {
        const int systemErrno = errno;
        // The error and its text are read before the port object is destroyed.
        const QSerialPort::SerialPortError error = m_port->error();
        m_errorText = m_port->errorString();
        m_errorNumber = systemErrno != 0 ? systemErrno : static_cast<int>(error);
        m_port.reset();
        // Without this, every later attempt on the device would be answered with AlreadyOpen.
        releaseDevice(device);
        switch (error) {
            case QSerialPort::DeviceNotFoundError:
                return LinkResult::CannotOpen;
            case QSerialPort::OpenError:
                return LinkResult::AlreadyOpen;
            default:
                return LinkResult::SystemError;
        }
    }
    m_pseudoTerminal = pseudoTerminalPath(device);
    return 0;
}

int QtSerialPort::baud(int baudCode) {
    static const int rates[] = {300, 1200, 2400, 4800, 9600};
    if (!isOpen())
        return LinkResult::BadPort;
    // The code is a position counted from 1: code 1 gives 300 and code 5 gives rates[4], 9600.
    if (baudCode < 1 || baudCode > 5)
        return LinkResult::BaudUnsupported;
    if (!m_port->setBaudRate(rates[baudCode - 1]))
        return fail(LinkResult::BaudUnsupported);
    return 0;
}

int QtSerialPort::parms(int parity, int stopCode, int dataBits) {
    if (!isOpen())
        return LinkResult::BadPort;
    // Both codes index the arrays below: parity 0, 1, 2 is none, odd, even, and stop code 0, 1, 2
    // is one, one and a half, two. So parms(2, 0, 7) sets even parity, one stop bit and seven data
    // bits.
    if (parity < 0 || parity > 2 || stopCode < 0 || stopCode > 2)
        return LinkResult::BadParameters;
    if (dataBits < 5 || dataBits > 8)
        return LinkResult::WordLengthUnsupported;
    if (!m_port->setDataBits(static_cast<QSerialPort::DataBits>(dataBits)))
        return fail(LinkResult::WordLengthUnsupported);
    static const QSerialPort::Parity parities[] = {QSerialPort::NoParity, QSerialPort::OddParity,
                                                   QSerialPort::EvenParity};
    if (!m_port->setParity(parities[parity]) && !m_pseudoTerminal)
        return fail(LinkResult::BadParameters);
    // Drops the error left by a parity that a pseudo-terminal refused, so that it is not taken for
    // a later failure.
    m_port->clearError();
    static const QSerialPort::StopBits stops[] = {QSerialPort::OneStop, QSerialPort::OneAndHalfStop,
                                                  QSerialPort::TwoStop};
    if (!m_port->setStopBits(stops[stopCode]))
        return fail(LinkResult::BadParameters);
    return 0;
}

int QtSerialPort::flow(char flowChar) {
    if (!isOpen())
        return LinkResult::BadPort;
    QSerialPort::FlowControl control;
    switch (flowChar) {
        case 'N':
            control = QSerialPort::NoFlowControl;
            break;
        case 'H':
            control = QSerialPort::HardwareControl;
            break;
        case 'S':
            control = QSerialPort::SoftwareControl;
            break;
        default:
            return LinkResult::OutOfRange;
    }
    if (!m_port->setFlowControl(control))
        return fail(LinkResult::BadParameters);
    return 0;
}

int QtSerialPort::dtr(char action) {
    if (!isOpen())
        return LinkResult::BadPort;
    // 'S' raises the line and 'C' lowers it; another letter is refused before the port is touched.
    if (action != 'S' && action != 'C')
        return LinkResult::OutOfRange;
    if (!m_port->setDataTerminalReady(action == 'S')) {
        if (m_pseudoTerminal) {
            m_port->clearError();
            return 0;
        }
        return fail(LinkResult::Hardware);
    }
    return 0;
}

int QtSerialPort::rts(char action) {
    if (!isOpen())
        return LinkResult::BadPort;
    if (action != 'S' && action != 'C')
        return LinkResult::OutOfRange;
    if (!m_port->setRequestToSend(action == 'S')) {
        if (m_pseudoTerminal) {
            m_port->clearError();
            return 0;
        }
        return fail(LinkResult::Hardware);
    }
    return 0;
}

// Blocks until Qt's write buffer is empty. The 1000 ms limit holds for each wait, not for the
// whole block, so a long block may take longer as long as bytes keep leaving.
int QtSerialPort::writeAll(const QByteArray& bytes) {
    if (!isOpen())
        return LinkResult::BadPort;
    if (m_port->write(bytes) != bytes.size())
        return fail(LinkResult::Hardware);
    m_port->flush();
    while (m_port->bytesToWrite() > 0) {
        if (!m_port->waitForBytesWritten(1000))
            return fail(LinkResult::Hardware);
    }
    m_bytesSent += bytes.size();
    return static_cast<int>(bytes.size());
}

int QtSerialPort::putc(char byte) {
    const int written = writeAll(QByteArray(1, byte));
    // The cast keeps the result in 0 to 255: byte 0xFF comes back as 255, not as -1, which would
    // look like an error code.
    return written < 0 ? written : static_cast<unsigned char>(byte);
}

int QtSerialPort::puts(const QByteArray& bytes) {
    return writeAll(bytes);
}

int QtSerialPort::getc() {
    if (!isOpen())
        return LinkResult::BadPort;
    if (m_port->bytesAvailable() == 0) {
        // A wait of 0 ms lets Qt fetch bytes that have arrived even when no event loop runs.
        // Finding none sets a time-out error, which is cleared because an idle line is no failure.
        m_port->waitForReadyRead(0);
        m_port->clearError();
    }
    char byte;
    if (m_port->getChar(&byte)) {
        ++m_bytesReceived;
        return static_cast<unsigned char>(byte);
    }
    return LinkResult::NothingWaiting;
}

int QtSerialPort::rxClear() {
    if (!isOpen())
        return LinkResult::BadPort;
    if (!m_port->clear(QSerialPort::Input))
        return fail(LinkResult::Hardware);
    return 0;
}

void QtSerialPort::done() {
    if (!m_port)
        return;
    m_port->close();
    // The empty pointer makes a second done() return at once, so the claim is released once per
    // opening.
    m_port.reset();
    releaseDevice(m_device);
}

int QtSerialPort::winError(QString& text) {
    text = m_errorText.isEmpty() ? QString::fromLocal8Bit(std::strerror(m_errorNumber)) : m_errorText;
    return m_errorNumber;
}

void QtSerialPort::waitForInput(int maxMs) {
    if (!isOpen()) {
        // With no port to wait on, the time still passes, so a caller that polls in a loop does
        // not spin.
        QThread::msleep(static_cast<unsigned long>(qMax(maxMs, 0)));
        return;
    }
    // waitForReadyRead() waits for new bytes and would overlook those already buffered.
    if (m_port->bytesAvailable() > 0)
        return;
    // Qt takes -1 as no time limit, so negative values are raised to 0.
    m_port->waitForReadyRead(qMax(maxMs, 0));
    m_port->clearError();
}

}  // namespace chronodex::clock
