/*
 * Checks packet framing, the check byte and the cutting of number tokens against fixed bytes. A
 * frame is 02, the data, 03 and a check byte, which is the XOR of the data and the 03 but not of
 * the leading 02.
 */
#include <gtest/gtest.h>

#include "clockprotocol/packetcodec.h"

using namespace chronodex::clock;

namespace {

// 3F ^ 30 ^ 30 ^ 31 ^ 03 gives 0D; with the leading 02 counted it would be 0F.
TEST(PacketFrame, EnquiryGoesOutAsPinnedBytes) {
    EXPECT_EQ(framePacket("?001"), QByteArray::fromHex("023F303031030D"));
}

TEST(PacketFrame, EndOfRecordsCarriesCheck0x19) {
    EXPECT_EQ(framePacket(QByteArray(1, 0x1A)), QByteArray::fromHex("021A0319"));
    EXPECT_TRUE(isEndOfRecords(QByteArray(1, 0x1A)));
    // The mark counts only as the whole packet, so two such bytes do not end the records.
    EXPECT_FALSE(isEndOfRecords(QByteArray(2, 0x1A)));
}

struct BccCase {
    QByteArray data;
    int bcc;
};

class CalculateBccTest : public testing::TestWithParam<BccCase> {};

TEST_P(CalculateBccTest, IsXorOfDataAndEtx) {
    EXPECT_EQ(CalculateBCC(GetParam().data), GetParam().bcc);
}

INSTANTIATE_TEST_SUITE_P(Cases, CalculateBccTest,
                         testing::Values(BccCase{"?001", 0x0D}, BccCase{"", 0x03}, BccCase{"\x03", 0x00},
                                         BccCase{">0608 ", 0x39 ^ 0x03 ^ 0x20 ^ 0x3E ^ 0x30 ^ 0x36 ^ 0x30 ^
                                                               0x38 ^ 0x39},
                                         BccCase{QByteArray("\xFF\x80", 2), 0x7F ^ 0x03}));

struct TokenCase {
    const char* name;
    int start;
    QByteArray text;
    QByteArray token;
};

class StrToTokTest : public testing::TestWithParam<TokenCase> {};

TEST_P(StrToTokTest, CutsTheRunOfDigitsAndLetters) {
    // The old content must be replaced even when no token is found.
    QByteArray token = "stale";
    StrToTok(GetParam().start, GetParam().text, token);
    EXPECT_EQ(token, GetParam().token);
}

// Start counts from 1: in "@12A4 ..." position 2 is the first 1, and the run 12A4 becomes 1204. A
// start on a separator or past the end gives "0", not an empty token. The literal with E9 is split
// because the 3 would otherwise be read as part of the hex escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, StrToTokTest,
    testing::Values(TokenCase{"LettersBecomeZero", 2, "@12A4 03030509070", "1204"},
                    TokenCase{"AtSeparatorGivesZero", 6, "@12A4 03030509070", "0"},
                    TokenCase{"RunEndsAtEndOfText", 7, "@12A4 03030509070", "03030509070"},
                    TokenCase{"PastTheEndGivesZero", 40, "@1234", "0"},
                    TokenCase{"LowerCaseLetters", 1, "ab9-", "009"},
                    TokenCase{"EightBitByteEndsRun", 1,
                              "12\xE9"
                              "3",
                              "12"}),
    [](const testing::TestParamInfo<TokenCase>& info) { return std::string(info.param.name); });

}  // namespace
