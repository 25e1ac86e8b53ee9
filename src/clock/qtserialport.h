#pragma once

#include <QSerialPort>
#include <memory>

#include "clockprotocol/serialport.h"
#include "portnamemap.h"

namespace chronodex::clock {

// The serial layer on Qt's serial port module. Works on real ports and on
// pseudo-terminals; a pseudo-terminal has no modem lines and ignores parity, so DTR, RTS
// and parity that it refuses count as set there.
// One device can be open only once in this process: a second open gives -3.
class QtSerialPort : public SerialPort {
public:
    explicit QtSerialPort(PortNameMap names = PortNameMap::fromInstallation());
    ~QtSerialPort() override;

    int reset(int port, int rxBufferSize, int txBufferSize) override;
    int baud(int baudCode) override;
    int parms(int parity, int stopCode, int dataBits) override;
    int flow(char flowChar) override;
    int dtr(char action) override;
    int rts(char action) override;
    int putc(char byte) override;
    int puts(const QByteArray& bytes) override;
    int getc() override;
    int rxClear() override;
    void done() override;
    int winError(QString& text) override;
    QString deviceForPort(int port) const override { return m_names.deviceForPort(port); }
    void waitForInput(int maxMs) override;

    // The device opened last ("/dev/ttyUSB0", "/dev/pts/3").
    QString deviceName() const { return m_device; }
    bool isPseudoTerminal() const { return m_pseudoTerminal; }
    // Bytes that crossed the line since the object was made.
    qint64 bytesSent() const { return m_bytesSent; }
    qint64 bytesReceived() const { return m_bytesReceived; }

private:
    bool isOpen() const { return m_port && m_port->isOpen(); }
    int fail(int code);
    int writeAll(const QByteArray& bytes);

    PortNameMap m_names;
    std::unique_ptr<QSerialPort> m_port;
    QString m_device;
    bool m_pseudoTerminal = false;
    QString m_errorText;
    int m_errorNumber = 0;
    qint64 m_bytesSent = 0;
    qint64 m_bytesReceived = 0;
};

}  // namespace chronodex::clock
