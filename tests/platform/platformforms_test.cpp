/*
 * Checks the rules that differ between Linux and Windows: where the settings live, how port names
 * and devices match, how wildcards expand, how archive paths are stored and restored, and how one
 * file replaces another. Nearly all these functions take the HostPlatform as an argument, so
 * tables of inputs put both systems' rules to the test on whichever one runs them. replaceFile
 * takes none and works on real files in a temporary folder, so its test with an open file follows
 * kHostPlatform.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "backup/archivepath.h"
#include "backup/restoretarget.h"
#include "clock/portnamemap.h"
#include "core/commandlinewildcards.h"
#include "core/demoinstallation.h"
#include "db/installationsettings.h"
#include "fileio/filereplace.h"
#include "fileio/hostplatform.h"

namespace {

using chronodex::backup::ArchivePath::storedNameFor;
using chronodex::backup::RestoreTarget::targetFor;
using chronodex::clock::PortNameMap;
using chronodex::db::defaultSettingsPath;
using chronodex::fileio::HostPlatform;

constexpr auto Posix = HostPlatform::Posix;
constexpr auto Windows = HostPlatform::Windows;

TEST(SettingsPlace, FollowsTheRoamingApplicationDataOnWindowsOnly) {
    struct Case {
        HostPlatform platform;
        // The APPDATA variable's value as Windows gives it, with backslashes and perhaps one at
        // the end; the result has forward slashes and no doubled one.
        QString appData;
        // Used on Posix whatever APPDATA says, and on Windows when APPDATA is empty.
        QString configFolder;
        QString expected;
    };
    const Case cases[] = {
        {Posix, "", "/home/ana/.config", "/home/ana/.config/Chronodex/chronodex.ini"},
        // APPDATA set on Linux (Wine's own, a copied environment) does not move the file.
        {Posix, "C:\\Users\\ana\\AppData\\Roaming", "/home/ana/.config", "/home/ana/.config/Chronodex/chronodex.ini"},
        {Windows, "C:\\Users\\ana\\AppData\\Roaming", "C:/Users/ana/AppData/Local",
         "C:/Users/ana/AppData/Roaming/Chronodex/chronodex.ini"},
        {Windows, "C:\\Users\\ana\\AppData\\Roaming\\", "C:/Users/ana/AppData/Local",
         "C:/Users/ana/AppData/Roaming/Chronodex/chronodex.ini"},
        {Windows, "", "C:/Users/ana/AppData/Local", "C:/Users/ana/AppData/Local/Chronodex/chronodex.ini"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(defaultSettingsPath(c.platform, c.appData, c.configFolder), c.expected)
            << c.appData.toStdString() << " / " << c.configFolder.toStdString();
}

// With nothing listed, COMn is /dev/ttyS(n-1) on Posix, so COM12 is ttyS11, and its own name in
// capitals on Windows. Case and outer spaces do not matter; COM0, which would give -1, a name with
// no number and LPT1 give an empty device.
TEST(PortNames, UnlistedPortsAreTheSystemsOwnOnes) {
    struct Case {
        const char* name;
        QString posix;
        QString windows;
    };
    const Case cases[] = {
        {"COM1", "/dev/ttyS0", "COM1"},
        {"Com4", "/dev/ttyS3", "COM4"},
        {" com12 ", "/dev/ttyS11", "COM12"},
        {"COM0", "", ""},
        {"COMX", "", ""},
        {"LPT1", "", ""},
    };
    const PortNameMap posix(Posix);
    const PortNameMap windows(Windows);
    for (const Case& c : cases) {
        EXPECT_EQ(posix.deviceFor(c.name), c.posix) << c.name;
        EXPECT_EQ(windows.deviceFor(c.name), c.windows) << c.name;
    }
    // Counts from 0, unlike the number in the name: 1 is COM2.
    EXPECT_EQ(windows.deviceForPort(1), "COM2");
}

TEST(PortNames, ListedPortsWinOnBothSystems) {
    for (const HostPlatform platform : {Posix, Windows}) {
        PortNameMap map(platform);
        map.set("com2", "/dev/pts/4");
        map.set("COM3", "COM7");
        EXPECT_EQ(map.deviceFor("COM2"), "/dev/pts/4");
        EXPECT_EQ(map.deviceFor("com3"), "COM7");
        EXPECT_EQ(map.nameForDevice("/dev/pts/4"), "COM2");
        // COM7 would be its own name by the Windows rule; the listed COM3 comes first.
        EXPECT_EQ(map.nameForDevice("COM7"), "COM3");
    }
}

// The reverse of deviceFor: ttyS9 gives COM10, and \\.\COM11, the form Windows needs for ports
// above COM9, gives COM11. A device of the other system, or one with no COM counterpart such as
// ttyUSB0, gives an empty name.
TEST(PortNames, DevicesGiveBackTheClockTablesName) {
    struct Case {
        const char* device;
        QString posix;
        QString windows;
    };
    const Case cases[] = {
        {"/dev/ttyS0", "COM1", ""},
        {"/dev/ttyS9", "COM10", ""},
        {"/dev/ttyUSB0", "", ""},
        {"COM3", "", "COM3"},
        {"com3", "", "COM3"},
        {"\\\\.\\COM11", "", "COM11"},
        {"COM", "", ""},
    };
    const PortNameMap posix(Posix);
    const PortNameMap windows(Windows);
    for (const Case& c : cases) {
        EXPECT_EQ(posix.nameForDevice(c.device), c.posix) << c.device;
        EXPECT_EQ(windows.nameForDevice(c.device), c.windows) << c.device;
    }
}

TEST(PortNames, PortsSectionReadsTheSameOnWindows) {
    QTemporaryDir dir;
    const QString path = dir.filePath("chronodex.ini");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_GT(file.write("[Ports]\nCOM2=COM9\n"), 0);
    // Closed first, so that the buffered lines are in the file when the map reads it by its path.
    file.close();
    const PortNameMap map = PortNameMap::fromSettingsFile(path, Windows);
    EXPECT_EQ(map.deviceFor("com2"), "COM9");
    EXPECT_EQ(map.deviceFor("COM1"), "COM1");
}

// A file named after a port ("COM1.txt") is that port on Windows: the demo's clock records get
// another name there.
TEST(PortNames, DemoClockRecordsAreNoDeviceNamesOnWindows) {
    using chronodex::core::DemoInstallation;
    EXPECT_EQ(DemoInstallation::clockRecordsPath("/srv/data", "COM1", Posix), "/srv/data/Clocks/COM1.txt");
    EXPECT_EQ(DemoInstallation::clockRecordsPath("C:/Data", "COM3", Windows), "C:/Data/Clocks/COM3-records.txt");
}

TEST(Wildcards, OnlyWindowsArgumentsAreExpandedAsAShellWould) {
    using chronodex::core::expandWildcards;
    QTemporaryDir dir;
    // Made out of order, so the sorted result asked for below cannot come from the order of
    // creation.
    for (const char* name : {"b.dat", "a.dat", "c.txt"}) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString folder = dir.path() + "/";
    const QStringList typed = {"--reject", folder + "*.dat", folder + "none*.dat", "--x=*", folder + "?.txt"};
    // A Posix shell has expanded the patterns before the program starts, so the list must come
    // back unchanged.
    EXPECT_EQ(expandWildcards(typed, Posix), typed);
    // Matches replace the pattern in name order; a pattern that matches nothing and an option
    // holding a star stay as typed.
    EXPECT_EQ(expandWildcards(typed, Windows),
              QStringList({"--reject", folder + "a.dat", folder + "b.dat", folder + "none*.dat", "--x=*",
                           folder + "c.txt"}));
    // A folder typed with backslashes keeps them before each name.
    QString backslashed = dir.path();
    backslashed.replace('/', '\\');
    // Elsewhere a backslash is no folder separator, so this folder could not be found.
    if (chronodex::fileio::kHostPlatform == Windows) {
        EXPECT_EQ(expandWildcards({backslashed + "\\*.txt"}, Windows), QStringList{backslashed + "\\c.txt"});
    }
}

// Lower case applies on Posix too, where the stored name may then differ from the real one:
// /Data/QTA/Card.DB is stored as /data/qta/card.db. Doubled slashes and dot folders are dropped;
// Windows paths come out with backslashes whichever slash they had.
TEST(ArchivePaths, StoredNamesAreLowerCaseFullPathsInTheSystemsForm) {
    struct Case {
        QString path;
        HostPlatform platform;
        QString stored;
    };
    const Case cases[] = {
        {"/Data/QTA/Card.DB", Posix, "/data/qta/card.db"},
        {"/data//qta/./punch.db", Posix, "/data/qta/punch.db"},
        {"C:/Data/QTA/Card.DB", Windows, "c:\\data\\qta\\card.db"},
        {"C:\\Data\\QTA\\Card.DB", Windows, "c:\\data\\qta\\card.db"},
        {"D:/Chronodex/Données/System.db", Windows, "d:\\chronodex\\données\\system.db"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(storedNameFor(c.path, c.platform), c.stored) << c.path.toStdString();
}

// An empty restore folder means in place. A drive letter followed by a slash makes a full path on
// Windows, given back with forward slashes and its case kept; a step up with .., a network share,
// a bare name and c:card.db, which depends on the drive's current folder, are refused with an
// empty result.
TEST(ArchivePaths, InPlaceRestoreTakesOnlyTheSystemsOwnFullPaths) {
    struct Case {
        QString stored;
        QString posix;
        QString windows;
    };
    const Case cases[] = {
        {"c:\\data\\qta\\card.db", "", "c:/data/qta/card.db"},
        {"D:/QTA/punch.db", "", "D:/QTA/punch.db"},
        {"c:\\data\\..\\windows\\win.ini", "", ""},
        {"\\\\server\\share\\card.db", "", ""},
        {"card.db", "", ""},
        {"c:card.db", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(targetFor(c.stored, QString(), false, Posix), c.posix) << c.stored.toStdString();
        EXPECT_EQ(targetFor(c.stored, QString(), false, Windows), c.windows) << c.stored.toStdString();
    }
    // A path of this system is restored in place on this system only.
    EXPECT_TRUE(targetFor("/chronodex-no-such-folder/card.db", QString(), false, Posix).endsWith("/card.db"));
    EXPECT_EQ(targetFor("/chronodex-no-such-folder/card.db", QString(), false, Windows), QString());
}

// The third argument chooses between the bare file name and the name with its folders: with
// folders, c: is dropped and data/qta stays, and a network path's server and share become folders.
TEST(ArchivePaths, WindowsNamesGoBelowARestoreFolderOnBothSystems) {
    QTemporaryDir dir;
    for (const HostPlatform platform : {Posix, Windows}) {
        EXPECT_EQ(targetFor("c:\\data\\qta\\card.db", dir.path(), false, platform), dir.filePath("card.db"));
        EXPECT_EQ(targetFor("c:\\data\\qta\\card.db", dir.path(), true, platform), dir.filePath("data/qta/card.db"));
        EXPECT_EQ(targetFor("\\\\server\\share\\card.db", dir.path(), true, platform),
                  dir.filePath("server/share/card.db"));
        // Refused rather than cut short: data, then two steps up, would end outside the restore
        // folder.
        EXPECT_EQ(targetFor("c:\\data\\..\\..\\card.db", dir.path(), true, platform), QString());
    }
}

QByteArray contents(const QString& path) {
    QFile file(path);
    // The marker keeps a file that cannot be opened from passing for an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

TEST(FileReplace, ReplacesAnExistingFileWhole) {
    QTemporaryDir dir;
    const QString target = dir.filePath("card.db");
    const QString copy = dir.filePath("card.db.new");
    ASSERT_TRUE(writeFile(target, "old"));
    ASSERT_TRUE(writeFile(copy, "new bytes"));
    int error = 0;
    ASSERT_TRUE(chronodex::fileio::replaceFile(copy, target, &error)) << error;
    EXPECT_EQ(contents(target), "new bytes");
    // The source is moved, not copied: its name is gone afterwards.
    EXPECT_FALSE(QFile::exists(copy));
}

TEST(FileReplace, MissingSourceFailsAndLeavesTheTarget) {
    QTemporaryDir dir;
    const QString target = dir.filePath("card.db");
    ASSERT_TRUE(writeFile(target, "old"));
    int error = 0;
    EXPECT_FALSE(chronodex::fileio::replaceFile(dir.filePath("none"), target, &error));
    EXPECT_NE(error, 0);
    // The target must outlive a failed replacement, so it cannot be deleted before the source is
    // known to be there.
    EXPECT_EQ(contents(target), "old");
}

// Linux replaces a file that another program reads; Windows refuses while it is open, and the
// replacement then fails after its wait, leaving both files as they were, and works once it is
// closed.
TEST(FileReplace, FileHeldOpenByAnotherProgram) {
    QTemporaryDir dir;
    const QString target = dir.filePath("card.db");
    const QString copy = dir.filePath("card.db.new");
    ASSERT_TRUE(writeFile(target, "old"));
    ASSERT_TRUE(writeFile(copy, "new"));
    QFile reader(target);
    ASSERT_TRUE(reader.open(QIODevice::ReadOnly));
    int error = 0;
    const bool replaced = chronodex::fileio::replaceFile(copy, target, &error);
    if (chronodex::fileio::kHostPlatform == Windows) {
        EXPECT_FALSE(replaced);
        EXPECT_NE(error, 0);
        EXPECT_EQ(reader.readAll(), "old");
        // Needed before the second attempt, which would fail like the first with the file still
        // open.
        reader.close();
        EXPECT_EQ(contents(copy), "new");
        ASSERT_TRUE(chronodex::fileio::replaceFile(copy, target, &error)) << error;
    } else {
        EXPECT_TRUE(replaced) << error;
        EXPECT_EQ(reader.readAll(), "old");  // the reader keeps the file it opened
    }
    EXPECT_EQ(contents(target), "new");
}

}  // namespace
