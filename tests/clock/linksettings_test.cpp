/*
 * Checks how the text choices of a ClockRecord become numeric LinkSettings, and how port names
 * lead to device paths. The port cases give mapClockRecord a record with just the port set, while
 * the mapping test runs it twice on the same settings, so that values kept from the first pass
 * show in the second. The port name map is built from ini files written into temporary folders, by
 * path or through the environment variable CHRONODEX_CONFIG.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

#include "clock/portnamemap.h"
#include "clockprotocol/clockrecord.h"
#include "clockprotocol/linksettings.h"

using namespace chronodex::clock;

namespace {

struct PortCase {
    const char* name;
    PollProgramKind kind;
    QString port;
    int expected;  // -1: refused, the setting stays as it was (here 0)
};

class PortNameTest : public testing::TestWithParam<PortCase> {};

TEST_P(PortNameTest, MapsWithoutRegardToCase) {
    ClockRecord clock;
    clock.Port = GetParam().port;
    LinkSettings settings;
    QStringList invalid;
    mapClockRecord(clock, GetParam().kind, settings, &invalid);
    EXPECT_EQ(settings.port, qMax(GetParam().expected, 0));
    // Only entries that mention Port are counted, whatever the record's other fields, left at
    // their defaults here, add to the list.
    EXPECT_EQ(invalid.filter("Port").size(), GetParam().expected < 0 ? 1 : 0);
}

// Codes count from zero, so COM8 gives 7. The range depends on the program: the main program still
// takes COM8, the poll program already refuses COM5.
INSTANTIATE_TEST_SUITE_P(
    Cases, PortNameTest,
    testing::Values(PortCase{"MainUpper", PollProgramKind::MainProgram, "COM1", 0},
                    PortCase{"MainLast", PollProgramKind::MainProgram, "COM8", 7},
                    PortCase{"MainMixedCase", PollProgramKind::MainProgram, "Com3", 2},
                    PortCase{"MainBeyond", PollProgramKind::MainProgram, "COM9", -1},
                    PortCase{"PollOwnNames", PollProgramKind::PollProgram, "Com2", 1},
                    PortCase{"PollConfigWindowNames", PollProgramKind::PollProgram, "COM2", 1},
                    PortCase{"PollBeyondItsList", PollProgramKind::PollProgram, "COM5", -1},
                    PortCase{"Unknown", PollProgramKind::MainProgram, "LPT1", -1}),
    [](const testing::TestParamInfo<PortCase>& info) { return std::string(info.param.name); });

TEST(LinkSettingsMapping, EachChoiceAndRefusalKeepingPreviousValue) {
    ClockRecord clock;
    clock.Port = "COM4";
    clock.Baud = "2400";
    clock.Parity = "Even";
    clock.Word_len = "7";
    clock.Stop_bit = "1.5";
    clock.Flow = "Hardware";
    LinkSettings settings;
    mapClockRecord(clock, PollProgramKind::MainProgram, settings);
    EXPECT_EQ(settings.port, 3);
    EXPECT_EQ(settings.baudCode, 3);
    EXPECT_EQ(settings.parityCode, 2);
    EXPECT_EQ(settings.dataBits, 7);
    EXPECT_EQ(settings.stopCode, 1);
    EXPECT_EQ(settings.flow, 'H');

    clock.Parity = "even";  // choices other than the port compare exactly
    clock.Flow = "Software";
    QStringList invalid;
    mapClockRecord(clock, PollProgramKind::MainProgram, settings, &invalid);
    // The refused "even" leaves the 2 that "Even" set in the first pass, while the accepted
    // "Software" replaces 'H'. The list is compared whole, so the choices that are still valid
    // must add nothing to it.
    EXPECT_EQ(settings.parityCode, 2);
    EXPECT_EQ(settings.flow, 'S');
    EXPECT_EQ(invalid, QStringList{"Parity = \"even\""});
}

TEST(PortNameMap, ReadsPortsSectionWithoutRegardToCase) {
    QTemporaryDir dir;
    const QString path = dir.filePath("chronodex.ini");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Ports]\nCOM1=/dev/ttyUSB0\ncom2=/dev/ttyACM1\n");
    // Closing writes out what QFile still buffers; without it the map could read an incomplete
    // file.
    file.close();
    const PortNameMap map = PortNameMap::fromSettingsFile(path);
    EXPECT_EQ(map.deviceFor("Com1"), "/dev/ttyUSB0");
    // Port 1 is COM2, written in the file as com2. COM3 has no entry and falls back to ttyS2, one
    // below its number; a name that is no COM port gives an empty string.
    EXPECT_EQ(map.deviceForPort(1), "/dev/ttyACM1");
    EXPECT_EQ(map.deviceFor("COM3"), "/dev/ttyS2");
    EXPECT_EQ(map.deviceFor("LPT1"), QString());
}

// A FIFO named as the settings file would hold the poll at its open: it maps no port instead, at
// once, and the ports keep their usual devices.
TEST(PortNameMap, SettingsFileThatIsAFifoMapsNothingWithoutWaiting) {
    QTemporaryDir dir;
    const QString path = dir.filePath("chronodex.ini");
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    const PortNameMap map = PortNameMap::fromSettingsFile(path);
    EXPECT_EQ(map.deviceFor("COM1"), "/dev/ttyS0");
}

TEST(PortNameMap, InstallationMapIsTheFileNamedByTheEnvironment) {
    QTemporaryDir dir;
    const QString path = dir.filePath("elsewhere.ini");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Ports]\nCom4=/dev/ttyUSB3\n");
    file.close();
    qputenv("CHRONODEX_CONFIG", path.toLocal8Bit());
    const PortNameMap map = PortNameMap::fromInstallation();
    // The variable belongs to the whole process, so it is removed as soon as the map is built and
    // before a check can fail.
    qunsetenv("CHRONODEX_CONFIG");
    EXPECT_EQ(map.deviceFor("COM4"), "/dev/ttyUSB3");
}

}  // namespace
