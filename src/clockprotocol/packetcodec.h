#pragma once

#include <QByteArray>

namespace chronodex::clock {

// The pure part of the clock protocol: framing, block check and the token cutter of
// punch record packets. No I/O here, so every byte can be pinned by tests.

// Exclusive-or of every data byte and of ETX; STX is not covered.
int CalculateBCC(const QByteArray& data);

// STX, data, ETX, BCC: the packet as it crosses the line.
QByteArray framePacket(const QByteArray& data);

// Cuts the longest run of digits and letters of `text` from the 1-based position `start`;
// letters become the digit 0; an empty run gives "0".
void StrToTok(int start, const QByteArray& text, QByteArray& token);

// True when `data` is exactly the end-of-records packet (SUB alone).
bool isEndOfRecords(const QByteArray& data);

}  // namespace chronodex::clock
