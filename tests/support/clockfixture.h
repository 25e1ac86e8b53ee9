#pragma once

#include <QString>

#include "clockprotocol/clockrecord.h"

// A clock on a cable at 9600 baud, 8 data bits, no parity, 1 stop bit and no flow control: the
// record that the clock tests and benchmarks start from, each changing what its case needs.
inline chronodex::clock::ClockRecord cableClock(int branch, const QString& port = QStringLiteral("COM1")) {
    chronodex::clock::ClockRecord clock;
    clock.Num_succ = branch;
    clock.Model = QStringLiteral("0001");
    clock.Conn_type = QStringLiteral("Cable");
    clock.Port = port;
    clock.Baud = QStringLiteral("9600");
    clock.Parity = QStringLiteral("None");
    clock.Word_len = QStringLiteral("8");
    clock.Stop_bit = QStringLiteral("1");
    clock.Flow = QStringLiteral("None");
    return clock;
}
