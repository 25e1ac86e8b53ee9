/*
 * Checks how one packet is taken from the port and which byte, if any, is sent back. A packet is
 * 0x02, the data, 0x03 and a check byte. ReceivePacket() returns the data length or a LinkResult
 * code. Each case loads the bytes into the fake port beforehand, so running out of them plays the
 * part of a silent clock.
 */
#include <gtest/gtest.h>

#include "clockprotocol/clocklink.h"
#include "clockprotocol/packetcodec.h"
#include "clockprotocol/textsink.h"
#include "fakeserialport.h"
#include "faketimesource.h"

using namespace chronodex::clock;

namespace {

// Unlike framePacket(), takes the check byte as given, to build wrong ones. It is added as a
// one-byte array because 0x00 would end a plain string.
QByteArray withCheck(const QByteArray& data, char check) {
    return "\x02" + data + "\x03" + QByteArray(1, check);
}

struct ReceiveCase {
    const char* name;
    QByteArray incoming;
    int maxLength;
    // A length when the packet is accepted, a negative LinkResult code otherwise.
    int result;
    QByteArray data;
    QByteArray answer;  // what the receiver sent back
    // Maps the name of a port call to the code it should fail with; empty when the port works.
    QHash<QString, int> failures;
};

class ReceivePacketTest : public testing::TestWithParam<ReceiveCase> {};

TEST_P(ReceivePacketTest, FollowsTheReceiveRules) {
    FakeSerialPort port;
    FakeTimeSource time;
    MemoLines memo;
    ClockLink link(port, time, memo);
    port.incoming = GetParam().incoming;
    port.failures = GetParam().failures;

    QByteArray data;
    EXPECT_EQ(link.ReceivePacket(data, GetParam().maxLength, 10), GetParam().result);
    // After a failure the content of data is left open, so callers have to look at the result
    // first.
    if (GetParam().result >= 0) {
        EXPECT_EQ(data, GetParam().data);
    }
    EXPECT_EQ(port.written, GetParam().answer);
}

// A lone 0x1A is accepted and acknowledged even with a wrong check byte, which would get any other
// packet refused.
const QByteArray sub(1, 0x1A);
const QByteArray bytes255(255, '7');
// With a maximum of 256, 255 bytes pass and 256 are too many: the limit itself is excluded.
const QByteArray bytes256(256, '7');

// Two kinds of refusal must stay distinct: a wrong check gets 0x15 back, but a check below 0x30
// gets no answer, even when it is correct. Bytes ahead of 0x02 are dropped, and a new 0x02 inside
// a packet discards what came before, so "AB" is lost and "@5" is returned. A good packet whose
// acknowledgement cannot be sent counts as refused.
INSTANTIATE_TEST_SUITE_P(
    Rules, ReceivePacketTest,
    testing::Values(
        ReceiveCase{"GoodPacketIsAcknowledged", framePacket("001"), 256, 3, "001", "\x06", {}},
        ReceiveCase{
            "WrongCheckIsRefusedWithNak", withCheck("001", 0x33), 256, LinkResult::Refused, {}, "\x15", {}},
        ReceiveCase{"CheckBelow0x30IsRefusedWithoutAnswer",
                    withCheck("A", 0x01),
                    256,
                    LinkResult::Refused,
                    {},
                    {},
                    {}},
        ReceiveCase{
            "CorrectCheckBelow0x30IsStillRefused", framePacket("\x11"), 256, LinkResult::Refused, {}, {}, {}},
        ReceiveCase{"EndOfRecordsWithItsCheck", framePacket(sub), 256, 1, sub, "\x06", {}},
        ReceiveCase{"EndOfRecordsWhateverItsCheck", withCheck(sub, 0x00), 256, 1, sub, "\x06", {}},
        ReceiveCase{"EndOfRecordsWithWrongHighCheck", withCheck(sub, 0x55), 256, 1, sub, "\x06", {}},
        ReceiveCase{"BytesBeforeStxIncludingAckDropped",
                    QByteArray("Z\x06\x03\x7F\x06", 5) + framePacket("@1"),
                    256,
                    2,
                    "@1",
                    "\x06",
                    {}},
        ReceiveCase{"Packet255BytesAccepted", framePacket(bytes255), 256, 255, bytes255, "\x06", {}},
        ReceiveCase{
            "Packet256BytesTooLong", framePacket(bytes256), 256, LinkResult::PacketTooLong, {}, {}, {}},
        ReceiveCase{"NothingComesTimesOut", {}, 256, LinkResult::ByteTimeout, {}, {}, {}},
        ReceiveCase{"UnfinishedPacketTimesOut",
                    "\x02"
                    "12",
                    256,
                    LinkResult::ByteTimeout,
                    {},
                    {},
                    {}},
        ReceiveCase{"MissingCheckTimesOut",
                    "\x02"
                    "12\x03",
                    256,
                    LinkResult::ByteTimeout,
                    {},
                    {},
                    {}},
        ReceiveCase{"StxInsidePacketStartsAfresh",
                    "\x02"
                    "AB" +
                        framePacket("@5"),
                    256,
                    2,
                    "@5",
                    "\x06",
                    {}},
        ReceiveCase{"FailedAcknowledgementIsFailure",
                    framePacket("001"),
                    256,
                    LinkResult::Refused,
                    {},
                    {},
                    {{"putc", LinkResult::BadPort}}}),
    [](const testing::TestParamInfo<ReceiveCase>& info) { return std::string(info.param.name); });

// The following packet has to stay in the port for the next call; reading ahead would lose a
// record.
TEST(ReceivePacket, StopsAtTheFirstPacketAndLeavesTheRest) {
    FakeSerialPort port;
    FakeTimeSource time;
    MemoLines memo;
    ClockLink link(port, time, memo);
    port.incoming = framePacket("1") + framePacket("2");
    QByteArray data;
    EXPECT_EQ(link.ReceivePacket(data, 256, 10), 1);
    EXPECT_EQ(data, "1");
    EXPECT_EQ(port.incoming, framePacket("2"));
}

}  // namespace
