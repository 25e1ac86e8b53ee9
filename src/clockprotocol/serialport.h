#pragma once

#include <QByteArray>
#include <QString>

namespace chronodex::clock {

// The calls of the serial layer that the link layer relies on. Every call answers with a
// result code: zero or more for success, a negative LinkResult code for failure.
// QtSerialPort carries it on a real port or a pseudo-terminal; tests script their own.
class SerialPort {
public:
    virtual ~SerialPort() = default;

    // Opens port `port` (0 = COM1) with the given buffer sizes.
    virtual int reset(int port, int rxBufferSize, int txBufferSize) = 0;
    // Baud code 1 = 300, 2 = 1200, 3 = 2400, 4 = 4800, 5 = 9600.
    virtual int baud(int baudCode) = 0;
    // Parity 0 none, 1 odd, 2 even; stop code 0 = 1, 1 = 1.5, 2 = 2 stop bits; 6, 7 or 8 data bits.
    virtual int parms(int parity, int stopCode, int dataBits) = 0;
    // 'N' none, 'H' hardware, 'S' software.
    virtual int flow(char flowChar) = 0;
    // 'S' raises the line, 'C' drops it.
    virtual int dtr(char action) = 0;
    virtual int rts(char action) = 0;
    virtual int putc(char byte) = 0;
    virtual int puts(const QByteArray& bytes) = 0;
    // The next received byte 0..255, or a negative code when none is waiting. Never blocks.
    virtual int getc() = 0;
    virtual int rxClear() = 0;
    // Closes the port; harmless on a closed port.
    virtual void done() = 0;
    // The text of the last system error and its number.
    virtual int winError(QString& text) = 0;
    // The device that port `port` is mapped to ("/dev/ttyUSB0"); empty when the layer has none.
    virtual QString deviceForPort(int port) const {
        Q_UNUSED(port);
        return {};
    }

    // Blocks at most `maxMs` milliseconds or until a byte may be waiting; lets a receive loop
    // sleep instead of spinning between getc calls.
    virtual void waitForInput(int maxMs) = 0;
};

}  // namespace chronodex::clock
