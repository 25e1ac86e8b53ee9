/*
 * Builds outgoing packets with their check byte and takes apart the text of received records,
 * using pure functions without shared state.
 */
#include "packetcodec.h"

#include "controlbytes.h"

namespace chronodex::clock {

int CalculateBCC(const QByteArray& data) {
    unsigned char check = 0;
    for (char c : data)
        check ^= static_cast<unsigned char>(c);
    return check ^ static_cast<unsigned char>(ControlByte::ETX);
}

QByteArray framePacket(const QByteArray& data) {
    QByteArray packet;
    packet.reserve(data.size() + 3);
    packet.append(ControlByte::STX);
    packet.append(data);
    packet.append(ControlByte::ETX);
    // The check byte can itself equal ETX, as it does for empty data, so a reader cannot treat
    // every ETX as the end.
    packet.append(static_cast<char>(CalculateBCC(data)));
    return packet;
}

void StrToTok(int start, const QByteArray& text, QByteArray& token) {
    token.clear();
    // A start below 1 counts as 1. From position 3, "12A4,7" gives "04"; a start past the end
    // gives "0".
    for (qsizetype i = qMax(start, 1) - 1; i < text.size(); ++i) {
        const char c = text.at(i);
        if (c >= '0' && c <= '9')
            token.append(c);
        else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
            token.append('0');
        else
            break;
    }
    if (token.isEmpty())
        token = "0";
}

bool isEndOfRecords(const QByteArray& data) {
    return data.size() == 1 && data.at(0) == ControlByte::SUB;
}

}  // namespace chronodex::clock
