#pragma once

namespace chronodex::clock {

// Negative result codes of the serial layer and of ReceivePacket, one meaning each, each with
// its memo line (see ShowLinkError). Zero and positive results are not errors.
// The numbers reach no file and no peer: the memo shows a code by its text, and by its number
// only when it has none ("Erreur inconnue -100." for ByteTimeout, which the poll program
// writes to its output and which is therefore kept as it is).
namespace LinkResult {
constexpr int BadPort = -1;
constexpr int CannotOpen = -2;
constexpr int AlreadyOpen = -3;
constexpr int NoMemory = -4;
constexpr int BadParameters = -5;
constexpr int NothingWaiting = -6;  // getc: no byte has come; a receive loop waits for the next
constexpr int Hardware = -10;
constexpr int WordLengthUnsupported = -11;
constexpr int BaudUnsupported = -12;
constexpr int ByteTimeout = -100;
constexpr int OutOfRange = -101;
constexpr int LibraryProblem = -102;
constexpr int SystemError = -103;
// ReceivePacket: a packet whose check is wrong, or that could not be acknowledged, or none
// came in time; and a packet longer than the receiver accepts.
constexpr int Refused = -20;
constexpr int PacketTooLong = -21;
}  // namespace LinkResult

}  // namespace chronodex::clock
