// What a killed backup or restore leaves behind is removed by the next run of the same command
// and never archived; what a running program is writing, and whatever is not a file of ours,
// stays.
#include "archivetestsupport.h"

#include "backup/archivewriter.h"
#include "backup/restoredfile.h"
#include "backup/tbackupfile.h"
#include "db/database.h"
#include "fileio/leftoverfiles.h"

#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "testpaths.h"

using namespace chronodex::backup;
using namespace ArchiveTest;
using chronodex::db::Database;

namespace {

// These tests plant or provoke the temporary files of interrupted runs, start a backup or restore,
// and compare what is left in the folder with what should be. Some leftovers come from a child
// process that dies at a chosen step, others are written by hand under names of the right or wrong
// form. A file counts as in use while the test holds a descriptor marked by markInUse, so that
// descriptor has to stay open until the run under test has ended.
QStringList hiddenLeftovers(const QString& folder) {
    return QDir(folder).entryList({".chronodex-restore-*"}, QDir::AllEntries | QDir::Hidden | QDir::System);
}

QStringList partFiles(const QString& folder) {
    return QDir(folder).entryList({"*.part"}, QDir::Files | QDir::Hidden);
}

// A store big enough for several blocks, that the archive compresses little.
void fillStore(const QString& folder) {
    // The calls on Database return something that tests true on failure, so ASSERT_FALSE and
    // EXPECT_FALSE mean success here and below.
    ASSERT_FALSE(Database::createDataFolder(folder));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(Database::storeFile(folder).toUtf8().constData(), &db), SQLITE_OK);
    // The recursive query yields 40 rows of 4000 random bytes, about 160,000 bytes, so a kill at a
    // block can fall in the middle of the store.
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE Sample(Id INTEGER PRIMARY KEY, Data BLOB);"
                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40) "
                           "INSERT INTO Sample(Data) SELECT randomblob(4000) FROM n;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
}

// One way to die: command chooses the branch of the test, where anything but "restore" is run as a
// backup, and step is handed to the child as its last argument. The name becomes part of the
// test's name, so it may hold only letters and digits.
struct KillPoint {
    const char* name;
    const char* command;
    const char* step;
};

// GoogleTest finds this by argument type, so it has to stay in the namespace of KillPoint; without
// it a failure would show the raw bytes of the struct.
void PrintTo(const KillPoint& p, std::ostream* os) {
    *os << p.name;
}

// Starts from a data folder of two files, the store and punch.dat, and a complete archive of them
// in a folder of its own, so that leftovers of a backup and of a restore appear in different
// places.
class KilledRun : public ::testing::TestWithParam<KillPoint> {
protected:
    void SetUp() override {
        fillStore(m_data.path());
        writeFile(m_data.filePath("punch.dat"), "\"1\",\"2\"\r\n");
        TBackupFile engine;
        ASSERT_TRUE(engine.Backup({m_data.filePath("*.*")}, archive()));
        // Keeps the bytes of the first archive, so that the backup case can show that a killed run
        // did not touch them.
        m_archived = readAll(archive());
    }
    QString archive() const { return m_out.filePath("save.bck"); }
    // Demands that the child crashed: a normal exit would mean that it never reached the step
    // where it dies. A failed ASSERT leaves this helper alone, not the test that called it.
    void runKilled(const QStringList& args) {
        QProcess child;
        child.start(QStringLiteral(CHRONODEX_BINARY_DIR "/tests/backup/archive_kill_child"), args);
        ASSERT_TRUE(child.waitForFinished(60000));
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAllStandardError().toStdString();
    }

    QTemporaryDir m_data;
    QTemporaryDir m_out;
    QByteArray m_archived;
};

TEST_P(KilledRun, LeavesNothingThatTheNextRunKeepsOrArchives) {
    const KillPoint p = GetParam();
    if (QByteArray(p.command) == "restore") {
        // The restore goes back into the folder that was backed up, so its unfinished copy lies
        // beside the very files that the next backup collects.
        runKilled({"restore", archive(), m_data.path(), p.step});
        ASSERT_EQ(hiddenLeftovers(m_data.path()).size(), 1)
            << "the kill left no copy: the test proves nothing";
        // A backup taken meanwhile does not take the copy along.
        TBackupFile engine;
        engine.setSaveFileID(true);
        const QString second = m_out.filePath("second.bck");
        ASSERT_TRUE(engine.Backup({m_data.filePath("*.*")}, second));
        QStringList lines;
        QString title;
        ASSERT_TRUE(engine.ReadArchiveInfo(second, &lines, title));
        // The two lines are the store and punch.dat; a third would be the unfinished copy.
        EXPECT_EQ(lines.size(), 2) << qPrintable(lines.join('\n'));
        // The rerun removes it and restores the store.
        ASSERT_TRUE(engine.Restore(archive(), m_data.path()));
        EXPECT_TRUE(hiddenLeftovers(m_data.path()).isEmpty());
        // The engine must report nothing left over, in agreement with the folder listing above.
        EXPECT_TRUE(engine.LeftoversNotRemoved().isEmpty());
        Database db;
        EXPECT_FALSE(db.open(m_data.path()));
    } else {
        runKilled({"backup", m_data.path(), archive(), p.step});
        // The volume is written under a .part name in the archive's folder, which is why the
        // earlier archive can still be whole after the kill.
        ASSERT_EQ(partFiles(m_out.path()).size(), 1) << "the kill left no volume: the test proves nothing";
        EXPECT_EQ(readAll(archive()), m_archived);  // the earlier archive stays whole
        TBackupFile engine;
        // The same archive name is used again, because a backup clears the temporary volumes of
        // its own archive and not those of others.
        ASSERT_TRUE(engine.Backup({m_data.filePath("*.*")}, archive()));
        EXPECT_TRUE(partFiles(m_out.path()).isEmpty());
        EXPECT_TRUE(engine.CheckArchiveComplete(archive()));
    }
}

INSTANTIATE_TEST_SUITE_P(Points, KilledRun,
                         ::testing::Values(KillPoint{"RestoreWhileTheStoreIsWritten", "restore", "block"},
                                           KillPoint{"RestoreBeforeTheStoreTakesItsPlace", "restore",
                                                     "written"},
                                           KillPoint{"BackupWhileTheVolumeIsWritten", "backup", "block"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------------ what stays

enum class Entry { Leftover, InUse, Link, Fifo, OtherName };

// Pairs a kind of directory entry with the expected outcome: removed is true when the name must be
// gone after a restore into that folder.
struct StayCase {
    const char* name;
    Entry entry;
    bool removed;
};

void PrintTo(const StayCase& c, std::ostream* os) {
    *os << c.name;
}

class LeftoverEntry : public ::testing::TestWithParam<StayCase> {};

// Puts one entry into the folder, restores a one-file archive there and looks at whether the entry
// survived. The restore itself has to succeed in each case, whatever the entry is.
TEST_P(LeftoverEntry, IsRemovedOnlyWhenItIsAnUnusedFileOfOurs) {
    const StayCase c = GetParam();
    QTemporaryDir folder;
    QTemporaryDir outside;
    writeFile(outside.filePath("victim"), "outside");
    // Both names share the prefix, but only the second ends in the form that counts as ours, so
    // the OtherName case shows that the prefix alone is not enough.
    const QString name = c.entry == Entry::OtherName ? QStringLiteral(".chronodex-restore-notours")
                                                     : QStringLiteral(".chronodex-restore-0123456789ab");
    const QString path = folder.filePath(name);
    int held = -1;
    switch (c.entry) {
        case Entry::Leftover:
        case Entry::OtherName:
            writeFile(path, "left");
            break;
        case Entry::InUse:
            writeFile(path, "being written");
            // Reading access is enough for the mark. The descriptor is kept in held and closed
            // after the restore; closing it here would turn this case into the plain leftover.
            held = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
            ASSERT_TRUE(chronodex::fileio::LeftoverFiles::markInUse(held));
            break;
        case Entry::Link:
            // The link has a matching name but points to a file outside the folder, so a cleanup
            // that followed it would harm the victim file checked at the end.
            ASSERT_TRUE(QFile::link(outside.filePath("victim"), path));
            break;
        case Entry::Fifo:
            // Opening a FIFO for reading normally waits for a writer, and there is none here, so a
            // cleanup that opened it that way would hang.
            ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
            break;
    }
    // The path leads out of the folder and back to its sibling, for example /tmp/abc/../abc.bck,
    // which is /tmp/abc.bck. The archive is therefore not among the entries being examined. The
    // header's 5 and 1 are the size of "cards" and the number of files.
    RawArchive()
        .header("", 5, 1)
        .entry("/data/card.db", 0)
        .segment()
        .stored("cards")
        .i32(0)
        .end()
        .save(folder.filePath("../" + QFileInfo(folder.path()).fileName() + ".bck"));
    TBackupFile engine;
    ASSERT_TRUE(engine.Restore(folder.path() + ".bck", folder.path()));
    QFile::remove(folder.path() + ".bck");
    if (held >= 0)
        ::close(held);
    struct stat info {};
    // lstat looks at the entry itself: for the link, stat would report on its target. A non-zero
    // result is taken to mean that the name is gone.
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info) != 0, c.removed);
    EXPECT_EQ(readAll(outside.filePath("victim")), QByteArray("outside"));
    EXPECT_EQ(readAll(folder.filePath("card.db")), QByteArray("cards"));
}

INSTANTIATE_TEST_SUITE_P(Entries, LeftoverEntry,
                         ::testing::Values(StayCase{"KilledRestoresCopy", Entry::Leftover, true},
                                           StayCase{"CopyOfARunningRestore", Entry::InUse, false},
                                           StayCase{"LinkOfThatName", Entry::Link, false},
                                           StayCase{"FifoOfThatName", Entry::Fifo, false},
                                           StayCase{"NameOfAnotherForm", Entry::OtherName, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Leftovers, ThoseThatCannotBeRemovedAreNamed) {
    // Root is not held back by the folder's permissions, so the removal would succeed and there
    // would be nothing to report.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root removes files from a folder it cannot write";
    QTemporaryDir folder;
    const QString leftover = folder.filePath(".chronodex-restore-0123456789ab");
    writeFile(leftover, "left");
    // Deleting a file needs write permission on its folder, not on the file. Reading and entering
    // stay allowed, so the leftover can still be found.
    ASSERT_TRUE(QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::ExeOwner));
    const QStringList kept =
        chronodex::fileio::LeftoverFiles::removeUnused(folder.path(), &RestoredFile::isTemporaryName);
    // Given back before the assertions, since a failed ASSERT returns at once and the temporary
    // folder could then not be cleaned up.
    QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_TRUE(kept[0].contains(leftover) && kept[0].contains("ne peut pas être supprimé"))
        << qPrintable(kept[0]);
}

TEST(Leftovers, ABackupRemovesOnlyTheTemporaryVolumesOfItsOwnArchive) {
    QTemporaryDir folder;
    writeFile(folder.filePath("data/card.db"), "cards");
    const QString archive = folder.filePath("Chronodex.bck");
    for (const char* name : {"Chronodex.bck.0a1b2c3d.part", "Chronodex.002.0a1b2c3d.part",
                             "Other.bck.0a1b2c3d.part", "Chronodex.bck.part", "notes.txt"})
        writeFile(folder.filePath(name), "x");
    TBackupFile engine;
    ASSERT_TRUE(engine.Backup({folder.filePath("data/*.*")}, archive));
    QStringList left = QDir(folder.path()).entryList(QDir::Files);
    // The expected list is in plain character order, capitals before small letters, so the result
    // is sorted the same way before comparing.
    left.sort();
    EXPECT_EQ(left,
              (QStringList{"Chronodex.bck", "Chronodex.bck.part", "Other.bck.0a1b2c3d.part", "notes.txt"}));
}

TEST(Leftovers, ABackupRemovesTheCopiesOfKilledBackupsFromTheTemporaryFolder) {
    QTemporaryDir temp;
    QTemporaryDir data;
    writeFile(data.filePath("card.db"), "cards");
    // Set after both folders exist: QTemporaryDir follows TMPDIR, so a data folder made later
    // would land inside the folder whose contents are compared at the end.
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    writeFile(temp.filePath("chronodex-store-a1B2c3"), "killed backup's store copy");
    // A killed backup can leave a folder as well as a single file, and the folder must go with
    // what it contains.
    writeFile(temp.filePath("chronodex-server-d4E5f6/chronodex.sqlite"), "killed backup's server copy");
    writeFile(temp.filePath("chronodex-store-g7H8i9"), "running backup's store copy");
    writeFile(temp.filePath("chronodex-export-a1B2c3"), "not a backup's");
    const int held = ::open(QFile::encodeName(temp.filePath("chronodex-store-g7H8i9")).constData(), O_RDONLY);
    ASSERT_TRUE(chronodex::fileio::LeftoverFiles::markInUse(held));
    TBackupFile engine;
    // The result is kept rather than asserted here, so that the descriptor, the archive and TMPDIR
    // are dealt with before a failure can end the test.
    const bool ok = engine.Backup({data.filePath("*.*")},
                                  data.filePath("../" + QFileInfo(data.path()).fileName() + ".bck"));
    ::close(held);
    QFile::remove(data.path() + ".bck");
    qunsetenv("TMPDIR");
    ASSERT_TRUE(ok);
    QStringList left = QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    left.sort();
    // The two that stay do so for different reasons: the export has a prefix that is not a
    // backup's, and the other store copy is marked as in use.
    EXPECT_EQ(left, (QStringList{"chronodex-export-a1B2c3", "chronodex-store-g7H8i9"}));
}

TEST(Leftovers, ARestoreOntoAServerRemovesTheFoldersOfKilledOnes) {
    QTemporaryDir temp;
    QTemporaryDir data;
    ASSERT_FALSE(Database::createDataFolder(data.path()));
    const QString archive = temp.filePath("save.bck");
    TBackupFile engine;
    ASSERT_TRUE(engine.Backup({data.filePath("*.*")}, archive));
    writeFile(temp.filePath("chronodex-restore-a1B2c3/chronodex.sqlite"), "killed restore's copy");
    writeFile(temp.filePath("chronodex-restore-d4E5f6/chronodex.sqlite"), "running restore's copy");
    // Here the mark is put on the folder itself, not on the store file inside it.
    const int held =
        ::open(QFile::encodeName(temp.filePath("chronodex-restore-d4E5f6")).constData(), O_RDONLY);
    ASSERT_TRUE(chronodex::fileio::LeftoverFiles::markInUse(held));
    QProcess cli;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // TMPDIR changes for the child alone, so unlike in the test above nothing has to be put back.
    env.insert("TMPDIR", temp.path());
    cli.setProcessEnvironment(env);
    // No server answers there: the restore fails after its folder has served.
    cli.start(QStringLiteral(CHRONODEX_BINARY_DIR "/programs/cli/chronodex-cli"),
              {"backup", "restore", archive, "--store", "postgresql://nobody@127.0.0.1:1/none"});
    ASSERT_TRUE(cli.waitForFinished(60000));
    ::close(held);
    EXPECT_EQ(cli.exitCode(), 1) << cli.readAllStandardError().toStdString();
    QStringList left = QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    left.sort();
    // The archive was made in this same temporary folder, so it belongs in the list beside the
    // folder that is in use.
    EXPECT_EQ(left, (QStringList{"chronodex-restore-d4E5f6", "save.bck"}));
}

}  // namespace
