#pragma once

namespace chronodex::clock {

// Negative result codes of the serial layer and of ReceivePacket, each with its memo line
// (see ShowLinkError). Zero and positive results are not errors.
namespace LinkResult {
constexpr int BadPort = -1;  // also: no byte waiting, refused or unanswered packet
constexpr int CannotOpen = -2;
constexpr int AlreadyOpen = -3;  // also: packet longer than the receiver accepts
constexpr int NoMemory = -4;
constexpr int BadParameters = -5;
constexpr int Hardware = -10;
constexpr int WordLengthUnsupported = -11;
constexpr int BaudUnsupported = -12;
constexpr int OutOfRange = -101;
constexpr int LibraryProblem = -102;
constexpr int SystemError = -103;
constexpr int ByteTimeout = -100;
// ReceivePacket's own meanings of the shared codes.
constexpr int Refused = -1;
constexpr int PacketTooLong = -3;
}  // namespace LinkResult

}  // namespace chronodex::clock
