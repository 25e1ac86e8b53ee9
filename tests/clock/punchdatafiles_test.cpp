/*
 * Checks how the lines received from a clock are kept twice, in a current file that each service
 * starts afresh and in an archive file of its own. A call to initialize() has to succeed first: it
 * checks the name, makes the Archive folder and fixes both paths. Each append() then adds the same
 * line to both files. The tests read the files back from a real temporary folder.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <optional>

#include "../backup/faultyfilesystem.h"
#include "clock/punchdatafiles.h"

using namespace chronodex::clock;

namespace {

// The name depends on the program as well as on the time, since the two programs write dates
// differently.
struct NameCase {
    PollProgramKind kind;
    QDateTime start;
    QString name;
};

class ArchiveNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(ArchiveNameTest, NamesBranchDateAndTime) {
    EXPECT_EQ(archiveFileName(12, GetParam().start, GetParam().kind), GetParam().name);
}

// The main program writes a four-digit year and no leading zeros, so 5 March 2003 at 9:07 becomes
// 200335-97. The poll program pads the date to 030305 but not the time, and midnight is 00, one
// digit each for hour and minute.
INSTANTIATE_TEST_SUITE_P(
    Programs, ArchiveNameTest,
    testing::Values(
        NameCase{PollProgramKind::MainProgram, {QDate(2003, 3, 5), QTime(9, 7)}, "12-200335-97.dat"},
        NameCase{PollProgramKind::MainProgram, {QDate(2003, 11, 25), QTime(14, 30)}, "12-20031125-1430.dat"},
        NameCase{PollProgramKind::PollProgram, {QDate(2003, 3, 5), QTime(9, 7)}, "12-030305-97.dat"},
        NameCase{PollProgramKind::PollProgram, {QDate(2010, 12, 31), QTime(0, 0)}, "12-101231-00.dat"}));

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// With the start time fixed, a repeated initialize() asks for the same archive name again.
struct DataFilesFixture : testing::Test {
    QTemporaryDir dir;
    PunchDataFiles files;
    QDateTime start{QDate(2003, 3, 5), QTime(9, 7)};

    PunchDataFiles::Result initialize(const QString& filename) {
        return files.initialize(dir.path(), filename, 12, start, PollProgramKind::MainProgram);
    }
};

TEST_F(DataFilesFixture, CreatesArchiveFolderAndEmptiesCurrentFile) {
    QFile old(dir.filePath("clock12.dat"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old line\r\n");
    old.close();

    ASSERT_EQ(initialize("clock12.dat"), PunchDataFiles::Result::Ready);
    EXPECT_EQ(files.currentPath(), dir.filePath("clock12.dat"));
    EXPECT_EQ(files.archivePath(), dir.filePath("Archive/12-200335-97.dat"));
    EXPECT_EQ(contents(files.currentPath()), QByteArray());
    EXPECT_EQ(contents(files.archivePath()), QByteArray());

    // The files are read back without closing anything first, so each line has to reach the disk
    // within append().
    EXPECT_TRUE(files.append("one\r\n"));
    EXPECT_TRUE(files.append("two\r\n"));
    EXPECT_EQ(contents(files.currentPath()), "one\r\ntwo\r\n");
    EXPECT_EQ(contents(files.archivePath()), "one\r\ntwo\r\n");
}

// A disk that fills in the middle of a line: the line is taken out again, so that the import of
// the file does not stop at a cut line, and the error says why.
TEST_F(DataFilesFixture, ALineThatDoesNotFitIsTakenOutAgain) {
    ASSERT_EQ(initialize("clock12.dat"), PunchDataFiles::Result::Ready);
    const QByteArray first(1000, 'a');
    ASSERT_TRUE(files.append(first + "\r\n"));
    bool appended = true;
    {
        // The first line takes 1002 of the 1500 bytes, which leaves 498 for another line of 1002:
        // the write stops partway. The limit has to go out of scope before the last append, which
        // is expected to succeed.
        ArchiveTest::FileSizeLimit limit(1500);
        appended = files.append(QByteArray(1000, 'b') + "\r\n");
    }
    EXPECT_FALSE(appended);
    EXPECT_TRUE(files.lastError().startsWith(files.currentPath() + " : ")) << files.lastError().toStdString();
    EXPECT_TRUE(files.lastError().endsWith("le fichier dépasse la taille permise"))
        << files.lastError().toStdString();
    EXPECT_EQ(contents(files.currentPath()), first + "\r\n");
    EXPECT_EQ(contents(files.archivePath()), first + "\r\n");
    EXPECT_TRUE(files.append("next\r\n"));
    EXPECT_EQ(contents(files.currentPath()), first + "\r\nnext\r\n");
}

// Only the current file is emptied by a second service. The archive name is already taken, so "-2"
// is added and the earlier lines survive.
TEST_F(DataFilesFixture, SecondServiceInTheSameMinuteKeepsTheFirstArchive) {
    ASSERT_EQ(initialize("clock12.dat"), PunchDataFiles::Result::Ready);
    files.append("first\r\n");
    ASSERT_EQ(initialize("clock12.dat"), PunchDataFiles::Result::Ready);
    EXPECT_EQ(files.archivePath(), dir.filePath("Archive/12-200335-97-2.dat"));
    EXPECT_EQ(contents(dir.filePath("Archive/12-200335-97.dat")), "first\r\n");
    EXPECT_EQ(contents(files.currentPath()), QByteArray());
}

// An empty name is refused as well, and so is a backslash, whether or not the platform treats it
// as a separator.
TEST_F(DataFilesFixture, FilenameNamingAnotherFolderIsRefused) {
    for (const char* name : {"", "../x.dat", "sub/x.dat", "..", "a\\b.dat"})
        EXPECT_EQ(initialize(name), PunchDataFiles::Result::BadFilename) << name;
}

TEST_F(DataFilesFixture, ArchiveFolderThatCannotBeMadeIsReported) {
    // A plain file that already bears the folder's name makes creating the folder fail.
    QFile blocker(dir.filePath("Archive"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_EQ(initialize("clock12.dat"), PunchDataFiles::Result::NoArchiveFolder);
}

}  // namespace
