/*
 * Checks how ClockLink opens and configures a serial port and how it frames a packet, using a fake
 * port in place of a device. Each test sets up a clock record or a failure in the port, makes one
 * or two calls on the link, then compares the calls and bytes the port recorded and the lines
 * shown in the memo.
 */
#include <gtest/gtest.h>

#include "clockfixture.h"
#include "clockprotocol/clocklink.h"
#include "clockprotocol/packetcodec.h"
#include "clockprotocol/textsink.h"
#include "fakeserialport.h"
#include "faketimesource.h"

using namespace chronodex::clock;

namespace {

ClockRecord warehouseClock() {
    ClockRecord clock = cableClock(12, "COM2");
    clock.Desc = "Entrepot";
    return clock;
}

// link is declared last because it is built from the three members above it and must be destroyed
// before them.
struct LinkFixture : testing::Test {
    FakeSerialPort port;
    FakeTimeSource time;
    MemoLines memo;
    ClockLink link{port, time, memo};
};

using InitializeClock = LinkFixture;

TEST_F(InitializeClock, CableOpensAndConfiguresWithoutModem) {
    EXPECT_TRUE(link.Initialize_Clock(warehouseClock(), 2));
    // The heading and an empty line come first and an empty line closes the attempt. Error lines
    // go between them, which is why the other tests read from index 2.
    EXPECT_EQ(memo.lines(), (QStringList{"Essai #2  Poincon : Entrepot  Port : COM2  Baud : 9600", "", ""}));
    EXPECT_EQ(port.calls, (QStringList{"reset", "baud", "parms", "flow", "dtr", "rts"}));
    // Port numbers start at zero, so COM2 is opened as 1.
    EXPECT_EQ(port.openedPort, 1);
    EXPECT_TRUE(port.written.isEmpty());
    EXPECT_EQ(link.settings().baudCode, 5);
    EXPECT_EQ(link.settings().dataBits, 8);
    EXPECT_EQ(link.settings().flow, 'N');
}

TEST_F(InitializeClock, SettingMatchingNoChoiceStopsTheAttempt) {
    ClockRecord clock = warehouseClock();
    clock.Baud = "19200";
    EXPECT_FALSE(link.Initialize_Clock(clock, 1));
    // The settings are checked before the port is touched, so not even reset is recorded.
    EXPECT_TRUE(port.calls.isEmpty());
    EXPECT_EQ(memo.lines().at(2), QStringLiteral("Réglage invalide du poinçon : Baud = \"19200\""));
}

struct StepCase {
    const char* call;
    int code;
    QString errorLine;
    QString stepLine;
};

class InitializeClockStep : public LinkFixture, public testing::WithParamInterface<StepCase> {};

TEST_P(InitializeClockStep, FirstFailingCallEndsWithItsLine) {
    port.failures.insert(QLatin1String(GetParam().call), GetParam().code);
    EXPECT_FALSE(link.Initialize_Clock(warehouseClock(), 1));
    // The failing call must be the last one recorded, which proves that no later step was tried.
    // The fake's done() is not recorded in calls, so closing the port would not show here.
    EXPECT_EQ(port.calls.last(), QLatin1String(GetParam().call));
    QStringList expected{GetParam().errorLine, GetParam().stepLine};
    // Only a port that does not open gets the line naming it, its device and the system's reason.
    if (QLatin1String(GetParam().call) == QLatin1String("reset"))
        expected << "Port COM2 (aucun périphérique associé) : Permission denied";
    EXPECT_EQ(memo.lines().mid(2), expected + QStringList{""});
}

// The first text depends on the code and the second on the step: dtr and rts both fail with -10
// and share the first text but not the second.
INSTANTIATE_TEST_SUITE_P(
    Steps, InitializeClockStep,
    testing::Values(
        StepCase{"reset", -2, "Impossible à ouvrir le port de communication",
                 "Impossible d''ouvrir le port de communication"},
        StepCase{"baud", -12, "Vitesse de communication non-supportés", "Impossible de régler la vitesse"},
        StepCase{"parms", -11, "Largeur des mots non-supportés",
                 "Impossible de configurer le port de communication"},
        StepCase{"flow", -5, "Erreur dans les paramètres", "Impossible de régler le contrôle de flux"},
        StepCase{"dtr", -10, "Erreur équipement", "Impossible de régler le DTR"},
        StepCase{"rts", -10, "Erreur équipement", "Impossible de régler le RTS"}));

using Transmit = LinkFixture;

TEST_F(Transmit, SendsFrameAndNothingForEmptyData) {
    EXPECT_TRUE(link.TransmitPacket("?001"));
    EXPECT_FALSE(link.TransmitPacket(QByteArray()));
    // The frame is 02, the data, 03 and a check byte. Here 3F ^ 30 ^ 30 ^ 31 ^ 03 gives 0D.
    EXPECT_EQ(port.written, QByteArray::fromHex("023F303031030D"));
}

TEST_F(Transmit, ShowsEachFailedWriteAndGoesOn) {
    port.failures.insert("puts", -10);
    EXPECT_FALSE(link.TransmitPacket("AB"));
    // Only the data goes through puts, so its failure loses AB while the bytes around it are still
    // written.
    EXPECT_EQ(port.written, QByteArray("\x02\x03") + char(CalculateBCC("AB")));
    EXPECT_EQ(memo.lines(), (QStringList{"Erreur équipement", ""}));
}

TEST_F(Transmit, ModemConnectionRefusesPhoneNumberCarryingCommands) {
    ClockRecord clock = warehouseClock();
    clock.Conn_type = "Modem";
    clock.Phone_number = "555!ATH";
    EXPECT_FALSE(link.Initialize_Clock(clock, 1));
    // The number is refused before any byte reaches the modem.
    EXPECT_TRUE(port.written.isEmpty());
    EXPECT_EQ(memo.lines().at(2), QStringLiteral("Numéro de téléphone invalide : 555!ATH"));
}

}  // namespace
