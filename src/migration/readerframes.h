#pragma once

#include <cstdint>
#include <cstring>
#include <string>

// How the Paradox reading program hands a table to the migration: a stream of frames on its
// standard output, each a kind byte, a 32-bit little-endian payload length and the payload.
// Plain C++ only: the reading program links pxlib and nothing of ours.
//
//   Header   code page (u16), record count announced (u32), record size (u16), field count
//            (u16), then per field: type (u8), length (u16), name length (u8), name bytes;
//            then the language driver named by the header (length u8, name bytes; may be empty)
//   Records  whole records, raw, as the table stores them (payload length / record size)
//   End      records sent (u32)
//   Failure  what went wrong (u8, ReadFailure), two figures (u32 each), pxlib's own words
namespace chronodex::migration::frames {

enum Kind : char { Header = 'H', Records = 'R', End = 'E', Failure = 'X' };

constexpr int kPrefixSize = 5;
// No frame is larger: a reader that announces more is not to be believed.
constexpr std::uint32_t kMaxPayload = 16u << 20;

enum class ReadFailure : std::uint8_t {
    CannotOpen = 1,    // the file cannot be opened for reading: figure 1 is the system's errno
    NotParadox,        // not a Paradox table (or a header pxlib refuses)
    Encrypted,         // protected by a password
    Truncated,         // records promised lie past the end: figures are bytes needed and actual bytes
    RecordUnreadable,  // record (figure 1, from 1) of the announced count (figure 2) cannot be read
    CountMismatch,     // header announces figure 1 records, the data blocks hold figure 2
    BadLayout,         // the record size is not the sum of the field lengths
    NotRegularFile,    // a folder, a pipe, a device: figure 1 is the file's type bits (st_mode)
    BlockLoop,         // the list of data blocks comes back to block figure 1
    BadBlock,          // data block figure 1 cannot be one of this table (number or size)
};

inline void putU16(std::string& out, std::uint32_t v) {
    out.push_back(char(v & 0xff));
    out.push_back(char((v >> 8) & 0xff));
}

inline void putU32(std::string& out, std::uint32_t v) {
    putU16(out, v & 0xffff);
    putU16(out, v >> 16);
}

inline std::uint32_t getU16(const unsigned char* p) {
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8);
}

inline std::uint32_t getU32(const unsigned char* p) {
    return getU16(p) | (getU16(p + 2) << 16);
}

// A whole frame: prefix and payload.
inline std::string frame(Kind kind, const std::string& payload) {
    std::string out;
    out.reserve(kPrefixSize + payload.size());
    out.push_back(kind);
    putU32(out, std::uint32_t(payload.size()));
    out += payload;
    return out;
}

}  // namespace chronodex::migration::frames
