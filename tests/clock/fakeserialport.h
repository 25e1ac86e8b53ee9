/*
 * Stands in for a serial port in tests: it serves bytes from incoming, collects output in written
 * and logs calls by name. Most methods go through result(), which logs the call and returns 0 or
 * the code set in failures.
 */
#pragma once

#include <QByteArray>
#include <QHash>
#include <QStringList>

#include "clockprotocol/linkresult.h"
#include "clockprotocol/serialport.h"

// A serial port that serves preloaded bytes and records what is written. Any call can be
// made to fail with a given code.
class FakeSerialPort : public chronodex::clock::SerialPort {
public:
    int reset(int port, int, int) override {
        openedPort = port;
        return result("reset");
    }
    int baud(int) override { return result("baud"); }
    int parms(int, int, int) override { return result("parms"); }
    int flow(char) override { return result("flow"); }
    int dtr(char) override { return result("dtr"); }
    int rts(char) override { return result("rts"); }
    // A refused byte is not stored. The cast keeps bytes from 80 up positive, so they are not
    // taken for error codes.
    int putc(char byte) override {
        const int r = result("putc");
        if (r >= 0)
            written.append(byte);
        return r < 0 ? r : static_cast<unsigned char>(byte);
    }
    int puts(const QByteArray& bytes) override {
        const int r = result("puts");
        if (r >= 0)
            written.append(bytes);
        return r < 0 ? r : static_cast<int>(bytes.size());
    }
    // Reads are neither logged nor open to a set failure.
    int getc() override {
        if (incoming.isEmpty())
            return chronodex::clock::LinkResult::NothingWaiting;
        const unsigned char c = static_cast<unsigned char>(incoming.front());
        incoming.remove(0, 1);
        return c;
    }
    int rxClear() override { return result("rxClear"); }
    void done() override { ++closes; }
    int winError(QString& text) override {
        text = systemText;
        return systemNumber;
    }
    // Returns at once, so tests do not wait for input.
    void waitForInput(int) override {}

    QByteArray incoming;
    QByteArray written;
    QHash<QString, int> failures;  // call name -> code returned
    QStringList calls;
    int openedPort = -1;
    int closes = 0;
    QString systemText = QStringLiteral("Permission denied");
    int systemNumber = 13;

private:
    // The call is logged before the code is looked up, so failed calls appear in calls too. A set
    // failure repeats until it is removed.
    int result(const char* call) {
        calls.append(QLatin1String(call));
        return failures.value(QLatin1String(call), 0);
    }
};
