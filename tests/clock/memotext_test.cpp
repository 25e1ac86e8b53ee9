/*
 * Checks what reaches the memo: raw bytes, single characters, the program's own texts and the
 * message for a link error code. Each test fills a MemoLines and compares its lines, where the
 * last entry is the line still open; a text that ends its line therefore leaves an empty string
 * behind it.
 */
#include <gtest/gtest.h>

#include <set>

#include "clockprotocol/linkresult.h"
#include "clockprotocol/memotext.h"
#include "clockprotocol/textsink.h"
#include "fakeserialport.h"

using namespace chronodex::clock;

namespace {

struct ShowCase {
    const char* name;
    QByteArray bytes;
    QStringList lines;
};

class ShowTextBytesTest : public testing::TestWithParam<ShowCase> {};

TEST_P(ShowTextBytesTest, FollowsTheMemoRules) {
    MemoLines memo;
    ShowText(memo, GetParam().bytes);
    EXPECT_EQ(memo.lines(), GetParam().lines);

    // The same bytes one at a time must give the same lines, so a rule may not depend on the
    // neighbouring byte: a carriage return is dropped whether or not a line feed follows.
    MemoLines byChar;
    for (char c : GetParam().bytes)
        ShowChar(byChar, c);
    EXPECT_EQ(byChar.lines(), GetParam().lines);
}

// In the control and eight-bit case 02, 7F and E9 each become one space, which gives three spaces
// between a and z.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShowTextBytesTest,
    testing::Values(ShowCase{"Printable", "ab+~", {"ab+~"}},
                    ShowCase{"LineFeedStartsLine", "a\nb", {"a", "b"}},
                    ShowCase{"CarriageReturnDropped", "a\r\nb\r", {"a", "b"}},
                    ShowCase{"ControlAndEightBitAsSpace", QByteArray("a\x02\x7F\xE9z", 5), {"a   z"}},
                    ShowCase{"TrailingLineFeed", "x\n", {"x", ""}}),
    [](const testing::TestParamInfo<ShowCase>& info) { return std::string(info.param.name); });

// The text joins the line already open, after the two plus signs. The accent stays, unlike the
// byte E9 given to ShowText, but the tab still becomes a space.
TEST(ShowLine, KeepsAccentsOfOwnTextsAndEndsTheLine) {
    MemoLines memo;
    ShowChar(memo, '+');
    ShowChar(memo, '+');
    ShowLine(memo, QStringLiteral("Numéro\tde carte"));
    EXPECT_EQ(memo.lines(), (QStringList{"++Numéro de carte", ""}));
}

// The lines leave out the empty one that follows every message; the test appends it.
struct LinkErrorCase {
    int code;
    QStringList lines;
};

class ShowLinkErrorTest : public testing::TestWithParam<LinkErrorCase> {};

TEST_P(ShowLinkErrorTest, ShowsTheLineOfTheCode) {
    MemoLines memo;
    FakeSerialPort port;
    EXPECT_TRUE(ShowLinkError(memo, GetParam().code, port));
    QStringList expected = GetParam().lines;
    expected.append(QString());
    EXPECT_EQ(memo.lines(), expected);
}

// Codes without a text of their own, such as -100 and -7, show their number, so their lines still
// differ. The system error is the one case here with two lines.
INSTANTIATE_TEST_SUITE_P(
    Table, ShowLinkErrorTest,
    testing::Values(LinkErrorCase{-1, {"Mauvais port de communication"}},
                    LinkErrorCase{-2, {"Impossible à ouvrir le port de communication"}},
                    LinkErrorCase{-3, {"Port de communication déjà ouvert"}},
                    LinkErrorCase{-4, {"Problème à allouer la mémoire"}},
                    LinkErrorCase{-5, {"Erreur dans les paramètres"}},
                    LinkErrorCase{-10, {"Erreur équipement"}},
                    LinkErrorCase{-11, {"Largeur des mots non-supportés"}},
                    LinkErrorCase{-12, {"Vitesse de communication non-supportés"}},
                    LinkErrorCase{-101, {"Paramètre hors limites"}},
                    LinkErrorCase{-102, {"Problème de fichier DLL"}},
                    LinkErrorCase{-103, {"Permission denied", "Win32 error 13."}},
                    LinkErrorCase{-100, {"Erreur inconnue -100."}},
                    LinkErrorCase{LinkResult::Refused, {"Paquet de l'horloge refusé ou sans réponse"}},
                    LinkErrorCase{LinkResult::PacketTooLong, {"Paquet de l'horloge trop long"}},
                    LinkErrorCase{-7, {"Erreur inconnue -7."}}));

// A code means one thing: a refused packet must not read as a bad port on the memo.
TEST(ShowLinkError, EachCodeHasItsOwnNumberAndLine) {
    namespace R = LinkResult;
    // The list is kept by hand: a new code is checked only once it is added here.
    const int codes[] = {R::BadPort,         R::CannotOpen,     R::AlreadyOpen,  R::NoMemory,
                         R::BadParameters,   R::NothingWaiting, R::Hardware,     R::WordLengthUnsupported,
                         R::BaudUnsupported, R::ByteTimeout,    R::OutOfRange,   R::LibraryProblem,
                         R::SystemError,     R::Refused,        R::PacketTooLong};
    // A set drops duplicates, so two codes that share a number or a text leave it smaller than the
    // array.
    std::set<int> numbers;
    std::set<QString> lines;
    for (int code : codes) {
        EXPECT_LT(code, 0);
        numbers.insert(code);
        MemoLines memo;
        FakeSerialPort port;
        ShowLinkError(memo, code, port);
        // Joining turns a message of several lines into one entry, so that each code adds at most
        // one.
        lines.insert(memo.lines().join('|'));
    }
    EXPECT_EQ(numbers.size(), std::size(codes));
    EXPECT_EQ(lines.size(), std::size(codes));
}

// Zero and positive values are not errors. A fresh memo already holds one empty line, so equality
// with that line shows that nothing was written.
TEST(ShowLinkError, NonNegativeShowsNothing) {
    MemoLines memo;
    FakeSerialPort port;
    EXPECT_FALSE(ShowLinkError(memo, 0, port));
    EXPECT_FALSE(ShowLinkError(memo, 65, port));
    EXPECT_EQ(memo.lines(), QStringList{QString()});
}

}  // namespace
