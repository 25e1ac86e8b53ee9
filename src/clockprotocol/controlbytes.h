#pragma once

namespace chronodex::clock {

// Control bytes of the clock wire protocol.
namespace ControlByte {
constexpr char STX = 0x02;
constexpr char ETX = 0x03;
constexpr char EOT = 0x04;
constexpr char ENQ = 0x05;
constexpr char ACK = 0x06;
constexpr char NAK = 0x15;
constexpr char SUB = 0x1A;
}  // namespace ControlByte

}  // namespace chronodex::clock
