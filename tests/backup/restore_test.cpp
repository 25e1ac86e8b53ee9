// Restoring: the five overwrite rules, where files go, the file-ID list, the events, and names
// that try to leave the restore folder.
#include "archivetestsupport.h"

#include "backup/dosdatetime.h"
#include "backup/tbackupfile.h"

#include <QDirIterator>
#include <QFileInfo>

using namespace chronodex::backup;

using namespace ArchiveTest;

namespace {

// Keeps source, archive and restored files in three separate folders, so that the `*.*` of a
// backup does not pick up the archive and a restored file is not mistaken for its source.
class RestoreTest : public ::testing::Test {
protected:
    QString data(const QString& name) const { return m_data.filePath(name); }
    QString archive() const { return m_out.filePath("save.bck"); }
    QString target(const QString& name) const { return m_restore.filePath(name); }
    // ASSERT_TRUE leaves only this helper when the backup fails; the calling test still goes on.
    void backup(bool fileIds = false) {
        TBackupFile engine;
        engine.setSaveFileID(fileIds);
        ASSERT_TRUE(engine.Backup({data("*.*")}, archive()));
    }

    QTemporaryDir m_data;
    QTemporaryDir m_out;
    QTemporaryDir m_restore;
};

// The target's date against the stored one, day 15: Older is day 14, Same is 15, Newer is 16;
// Missing writes no target at all.
enum class Existing { Missing, Older, Same, Newer };

struct ModeCase {
    TRestoreMode mode;
    Existing existing;
    bool restored;
};

void PrintTo(const ModeCase& c, std::ostream* os) {
    *os << "mode " << int(c.mode) << ", target " << int(c.existing);
}

class RestoreModes : public RestoreTest, public ::testing::WithParamInterface<ModeCase> {};

// Each case stores the same file, prepares the target and compares its content after the restore:
// `stored` means it was replaced, `present` that it was left alone. A file the rule leaves out is
// no error, so Restore still returns true, but FilesProcessed does not count it.
TEST_P(RestoreModes, DecideByExistenceAndPackedDate) {
    writeFile(data("card.db"), "stored", fixedDate(15));
    backup();
    const ModeCase c = GetParam();
    if (c.existing != Existing::Missing) {
        const int day = c.existing == Existing::Older ? 14 : c.existing == Existing::Same ? 15 : 16;
        writeFile(target("card.db"), "present", fixedDate(day));
    }
    TBackupFile engine;
    engine.setRestoreMode(c.mode);
    ASSERT_TRUE(engine.Restore(archive(), m_restore.path()));
    const QByteArray now = readAll(target("card.db"));
    EXPECT_EQ(now == "stored", c.restored);
    EXPECT_EQ(engine.FilesProcessed(), c.restored ? 1 : 0);
    if (c.restored) {
        // The restored file carries the stored date, not the time of the restore. A packed DOS
        // date counts in steps of two seconds, so the test date, at 30 seconds, comes back
        // exactly.
        EXPECT_EQ(QFileInfo(target("card.db")).lastModified(), fixedDate(15));
    }
}

// An equal date is not newer, so rmNewer and rmExistingNewer leave a target of the same date
// alone. rmAll and rmExisting replace even a newer file; the two rmExisting rules do not create a
// missing one.
INSTANTIATE_TEST_SUITE_P(
    Modes, RestoreModes,
    ::testing::Values(
        ModeCase{rmAll, Existing::Missing, true}, ModeCase{rmAll, Existing::Newer, true},
        ModeCase{rmNoOverwrite, Existing::Missing, true}, ModeCase{rmNoOverwrite, Existing::Older, false},
        ModeCase{rmNewer, Existing::Missing, true}, ModeCase{rmNewer, Existing::Older, true},
        ModeCase{rmNewer, Existing::Same, false}, ModeCase{rmNewer, Existing::Newer, false},
        ModeCase{rmExisting, Existing::Missing, false}, ModeCase{rmExisting, Existing::Newer, true},
        ModeCase{rmExistingNewer, Existing::Missing, false}, ModeCase{rmExistingNewer, Existing::Older, true},
        ModeCase{rmExistingNewer, Existing::Same, false}, ModeCase{rmExistingNewer, Existing::Newer, false}));

TEST_F(RestoreTest, FullPathKeepsTheStoredFoldersBelowTheRestoreFolder) {
    writeFile(data("Card.DB"), "cards");
    backup();
    TBackupFile engine;
    engine.setRestoreFullPath(true);
    ASSERT_TRUE(engine.Restore(archive(), m_restore.path()));
    // Names are stored absolute and in lower case; mid(1) drops the leading slash, so
    // /tmp/x/card.db is expected as tmp/x/card.db below the restore folder.
    const QString below = QFileInfo(data("card.db")).absoluteFilePath().toLower().mid(1);
    EXPECT_EQ(readAll(target(below)), QByteArray("cards"));
}

// An empty restore folder means the original path. The archive holds card.db, yet the changed
// Card.DB must be overwritten in place, without a second file in lower case beside it.
TEST_F(RestoreTest, OriginalPathFindsTheFileWhateverItsCase) {
    writeFile(data("Card.DB"), "cards");
    backup();
    writeFile(data("Card.DB"), "changed");
    TBackupFile engine;
    ASSERT_TRUE(engine.Restore(archive(), QString()));
    EXPECT_EQ(readAll(data("Card.DB")), QByteArray("cards"));
    EXPECT_FALSE(QFileInfo::exists(data("card.db")));
}

TEST_F(RestoreTest, FileIdListIsReadButNeverRestored) {
    writeFile(data("a.db"), "aaa", fixedDate());
    writeFile(data("b.db"), "", fixedDate());
    backup(true);
    TBackupFile engine;
    QStringList lines;
    QString title;
    ASSERT_TRUE(engine.ReadArchiveInfo(archive(), &lines, title));
    const QString a = QFileInfo(data("a.db")).absoluteFilePath().toLower();
    const QString b = QFileInfo(data("b.db")).absoluteFilePath().toLower();
    const QString date = QString::number(DosDateTime::pack(fixedDate()));
    // Each line is path, tab, packed date, equals sign and size; the empty b.db is listed with 0.
    EXPECT_EQ(lines, (QStringList{a + "\t" + date + "=3", b + "\t" + date + "=0"}));
    EXPECT_EQ(engine.FileCount(), 2);
    // The total is the 3 data bytes plus the text of the list. Besides path and date a line takes
    // 5 bytes: tab, equals sign, one size digit and two more that the lines read back do not show.
    EXPECT_EQ(engine.TotalSize(), 3 + (a.size() + b.size() + 2 * (date.size() + 5)));

    ASSERT_TRUE(engine.Restore(archive(), m_restore.path()));
    EXPECT_EQ(QDir(m_restore.path()).entryList(QDir::Files), (QStringList{"a.db", "b.db"}));
    EXPECT_EQ(engine.FilesProcessed(), 2);
}

TEST_F(RestoreTest, ArchiveWithoutFileIdListGivesNoLines) {
    writeFile(data("a.db"), "aaa");
    backup(false);
    TBackupFile engine;
    // Old values show that a successful read clears both: the archive has neither a list nor a
    // title.
    QStringList lines{"old"};
    QString title = "old";
    ASSERT_TRUE(engine.ReadArchiveInfo(archive(), &lines, title));
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_TRUE(title.isEmpty());
    // For a missing archive ReadArchiveInfo sets an error code, whereas Restore, tested further
    // down, returns false without calling the error handler.
    EXPECT_FALSE(engine.ReadArchiveInfo(m_out.filePath("missing.bck"), &lines, title));
    EXPECT_EQ(engine.ErrorCode(), TBackupFile::CannotReadArchive);
}

// The name is passed by reference: a new path written into it moves the file, and clearing
// doRestore skips it. The second event therefore comes only for a.db, with its new name and a
// stream that already holds all 3 bytes.
TEST_F(RestoreTest, EventsMayRenameVetoAndSeeTheRestoredStream) {
    writeFile(data("a.db"), "aaa");
    writeFile(data("b.db"), "bbb");
    backup();
    TBackupFile engine;
    QStringList seen;
    engine.setOnRestoreFile([&](TBackupFile*, QString& name, qint32, bool& doRestore) {
        if (name.endsWith("a.db"))
            name = target("renamed.db");
        else
            doRestore = false;
    });
    engine.setOnFileRestored([&](TBackupFile*, QString& name, QFile& stream) {
        seen.append(QFileInfo(name).fileName() + ":" + QString::number(stream.size()));
    });
    ASSERT_TRUE(engine.Restore(archive(), m_restore.path()));
    EXPECT_EQ(seen, QStringList{"renamed.db:3"});
    EXPECT_EQ(QDir(m_restore.path()).entryList(QDir::Files), QStringList{"renamed.db"});
}

TEST_F(RestoreTest, MissingArchiveReturnsFalseWithoutError) {
    TBackupFile engine;
    int errors = 0;
    engine.setOnError([&](TBackupFile*, int, const QString&) { ++errors; });
    EXPECT_FALSE(engine.Restore(m_out.filePath("none.bck"), m_restore.path()));
    EXPECT_EQ(errors, 0);
}

TEST_F(RestoreTest, MissingVolumeIsNamed) {
    writeFile(data("r.bin"), QByteArray(3 * 16384, 'r'));
    TBackupFile engine;
    engine.setMaxSize(100);
    engine.setCompressionLevel(clNone);
    ASSERT_TRUE(engine.Backup({data("*.*")}, archive()));
    // The limit of 100 splits the 49152 uncompressed bytes into volumes. The error text alone is
    // general, so the name of the lost third volume has to come from ErrorDetail.
    ASSERT_TRUE(QFile::remove(m_out.filePath("save.003")));
    QString reported;
    engine.setOnError([&](TBackupFile* sender, int, const QString& text) {
        reported = text + " " + sender->ErrorDetail();
    });
    EXPECT_FALSE(engine.Restore(archive(), m_restore.path()));
    EXPECT_TRUE(reported.startsWith("Cannot read archive")) << qPrintable(reported);
    EXPECT_TRUE(reported.contains("save.003")) << qPrintable(reported);
}

struct UnsafeCase {
    const char* name;
    bool fullPath;
    const char* placedAs;  // below the restore folder, or "" when the entry must be skipped
};

void PrintTo(const UnsafeCase& c, std::ostream* os) {
    *os << '"' << c.name << '"' << (c.fullPath ? " with full path" : "");
}

class UnsafeNames : public RestoreTest, public ::testing::WithParamInterface<UnsafeCase> {};

TEST_P(UnsafeNames, NeverLeaveTheRestoreFolder) {
    const UnsafeCase c = GetParam();
    // The restore folder lies one level down, so that an escape would land in the parent.
    const QString folder = target("inner");
    RawArchive()
        .header("", 4, 1)
        .entry(c.name, DosDateTime::pack(fixedDate()))
        .segment()
        .stored("evil")
        .i32(0)
        .end()
        .save(archive());
    TBackupFile engine;
    engine.setRestoreFullPath(c.fullPath);
    ASSERT_TRUE(engine.Restore(archive(), folder));
    QStringList written;
    // The search starts above `folder`. An escaped evil.txt in the parent would come out shortened
    // to xt by the mid() below, but it would still be in the list and fail either check.
    QDirIterator it(m_restore.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        written.append(it.next().mid(folder.size() + 1));
    if (QByteArray(c.placedAs).isEmpty()) {
        EXPECT_TRUE(written.isEmpty()) << qPrintable(written.join(","));
        EXPECT_EQ(engine.UnsafeNamesSkipped().size(), 1);
    } else {
        EXPECT_EQ(written, QStringList{c.placedAs});
    }
}

// A name that climbs with .. is skipped even without full path, where its last part alone would be
// evil.txt. A backslash separates folders like a slash, a drive or leading slash is dropped, and a
// single dot disappears: c:\data\card.db becomes data/card.db.
INSTANTIATE_TEST_SUITE_P(Names, UnsafeNames,
                         ::testing::Values(UnsafeCase{"../evil.txt", true, ""},
                                           UnsafeCase{"../evil.txt", false, ""},
                                           UnsafeCase{"/tmp/../../evil.txt", true, ""},
                                           UnsafeCase{"/a/b/../../../evil.txt", true, ""},
                                           UnsafeCase{"c:\\..\\evil.txt", true, ""},
                                           UnsafeCase{"c:\\data\\..\\..\\evil.txt", false, ""},
                                           UnsafeCase{"..", false, ""}, UnsafeCase{"/", true, ""},
                                           UnsafeCase{"/a/./b.txt", true, "a/b.txt"},
                                           UnsafeCase{"/srv/data/card.db", false, "card.db"},
                                           UnsafeCase{"c:\\data\\card.db", true, "data/card.db"},
                                           UnsafeCase{"relative/x.txt", true, "relative/x.txt"}));

// With the original path there is no restore folder to stay below, so a relative name, a name with
// a drive and a name with .. are all skipped. Restore still returns true and lists the name
// exactly as stored.
TEST_F(RestoreTest, OriginalPathNeedsAnAbsoluteNameOfThisSystem) {
    for (const char* name : {"relative.txt", "c:\\data\\card.db", "/x/../../etc/evil"}) {
        RawArchive()
            .header("", 4, 1)
            .entry(name, DosDateTime::pack(fixedDate()))
            .segment()
            .stored("evil")
            .i32(0)
            .end()
            .save(archive());
        TBackupFile engine;
        EXPECT_TRUE(engine.Restore(archive(), QString()));
        EXPECT_EQ(engine.UnsafeNamesSkipped(), QStringList{QString::fromLatin1(name)});
        EXPECT_EQ(engine.FilesProcessed(), 0);
    }
}

}  // namespace
