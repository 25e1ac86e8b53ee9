// A restore writes nothing outside its target and never damages the files it replaces: links
// on the way are refused, and a damaged archive or a full disk leaves the existing file whole.
#include "archivetestsupport.h"
#include "faultyfilesystem.h"

#include "backup/dosdatetime.h"
#include "backup/tbackupfile.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QRandomGenerator>

#include <optional>

using namespace chronodex::backup;

using namespace ArchiveTest;

namespace {

// The fixed seed gives the same bytes on each run, so a failure can be repeated. The low byte of
// each 32-bit draw is kept, which yields noise with no pattern to compress.
QByteArray randomBytes(int size) {
    QByteArray bytes(size, '\0');
    QRandomGenerator generator(7);
    for (char& c : bytes)
        c = char(generator.generate());
    return bytes;
}

// The names sought start with a dot, and on Unix QDir leaves such files out unless QDir::Hidden is
// given; without that flag the list would be empty even with leftovers present. Only the folder
// itself is searched, not those below it.
QStringList restoreLeftovers(const QString& folder) {
    return QDir(folder).entryList({".chronodex-restore-*"}, QDir::Files | QDir::Hidden);
}

// Keeps the archive, the restore target and the files that must not be touched in three separate
// temporary folders, so anything found changed in m_outside can only have got there through a
// link. Each folder is deleted with the fixture.
class RestoreSafety : public ::testing::Test {
protected:
    QString archive() const { return m_out.filePath("save.bck"); }
    // Writes an archive of one entry, with its data cut into uncompressed blocks of at most 16384
    // bytes. 256 KiB gives 16 blocks, and a short text gives a single small one. The zero written
    // after the loop closes the entry's blocks, so empty data would leave an entry with no block
    // at all.
    void saveArchive(const QByteArray& storedName, const QByteArray& data) {
        RawArchive raw;
        raw.header("", int(data.size()), 1).entry(storedName, DosDateTime::pack(fixedDate())).segment();
        for (qsizetype at = 0; at < data.size(); at += 16384)
            raw.stored(data.mid(at, 16384));
        raw.i32(0).end().save(archive());
    }

    QTemporaryDir m_out;
    QTemporaryDir m_restore;
    QTemporaryDir m_outside;
};

// ------------------------------------------------------------------ symbolic links

struct LinkCase {
    const char* name;
    const char* storedName;
    // When set, the stored folders are made again below the target: /data/victim.db goes to
    // data/victim.db. Otherwise only the file name is kept and it goes to victim.db.
    bool fullPath;
    const char* linkAt;  // below the restore folder
    bool linkToFolder;   // to the outside folder, else to a file in it
};

// GoogleTest finds this by the argument's namespace. Without it a parameter would be printed as
// raw bytes, which hold pointer values and so differ between runs.
void PrintTo(const LinkCase& c, std::ostream* os) {
    *os << c.name;
}

// RestoreSafety already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class RestoreThroughLinks : public RestoreSafety, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(RestoreThroughLinks, AreRefusedAndNothingOutsideIsWritten) {
    const LinkCase c = GetParam();
    writeFile(m_outside.filePath("victim.db"), "outside");
    const QString link = m_restore.filePath(c.linkAt);
    // The link's parent has to exist before the link is made: for data/sub this creates a real
    // data folder, so that only the last step of the path is a link.
    QDir().mkpath(QFileInfo(link).absolutePath());
    ASSERT_TRUE(QFile::link(c.linkToFolder ? m_outside.path() : m_outside.filePath("victim.db"), link));
    saveArchive(c.storedName, "archived");

    TBackupFile engine;
    engine.setRestoreFullPath(c.fullPath);
    // A refused entry is skipped, not treated as an error: Restore still returns true, and the
    // refusal shows only in SkippedEntries and in the count of files.
    ASSERT_TRUE(engine.Restore(archive(), m_restore.path()));

    EXPECT_EQ(readAll(m_outside.filePath("victim.db")), QByteArray("outside"));
    // The content check above catches a write through the link; this one catches a new file beside
    // the victim, hidden ones included.
    EXPECT_EQ(QDir(m_outside.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"victim.db"});
    EXPECT_EQ(engine.FilesProcessed(), 0);
    ASSERT_EQ(engine.SkippedEntries().size(), 1);
    EXPECT_EQ(engine.SkippedEntries()[0].storedName, QString::fromLatin1(c.storedName));
    EXPECT_TRUE(engine.SkippedEntries()[0].reason.contains("lien symbolique"))
        << qPrintable(engine.SkippedEntries()[0].reason);
}

// The link is tried at each place on the way: as the target itself with and without stored
// folders, as the first folder, and as a folder one level deeper. In the two folder cases the link
// leads to m_outside, so following it would overwrite victim.db there.
INSTANTIATE_TEST_SUITE_P(
    Links, RestoreThroughLinks,
    ::testing::Values(LinkCase{"TargetIsALinkToAFile", "/data/victim.db", false, "victim.db", false},
                      LinkCase{"FolderOnThePathIsALink", "/data/victim.db", true, "data", true},
                      LinkCase{"DeeperFolderIsALink", "/data/sub/victim.db", true, "data/sub", true},
                      LinkCase{"FullPathTargetIsALink", "/data/victim.db", true, "data/victim.db", false}),
    [](const auto& info) { return std::string(info.param.name); });

// With no restore folder given, the entry goes back to the path stored in the archive. That path
// is built through the link called data, so the refusal has to come from checking the stored path
// itself, and the reason must name the link rather than the file below it.
TEST_F(RestoreSafety, OriginalPathThroughALinkIsRefused) {
    writeFile(m_outside.filePath("victim.db"), "outside");
    ASSERT_TRUE(QFile::link(m_outside.path(), m_restore.filePath("data")));
    const QByteArray stored = QFile::encodeName(m_restore.filePath("data/victim.db"));
    saveArchive(stored, "archived");
    TBackupFile engine;
    ASSERT_TRUE(engine.Restore(archive(), QString()));
    EXPECT_EQ(readAll(m_outside.filePath("victim.db")), QByteArray("outside"));
    ASSERT_EQ(engine.SkippedEntries().size(), 1);
    EXPECT_TRUE(
        engine.SkippedEntries()[0].reason.contains(m_restore.filePath("data") + " est un lien symbolique"))
        << qPrintable(engine.SkippedEntries()[0].reason);
}

// The refused entry comes first on purpose: card.db can be restored only if the engine steps over
// the refused entry's data and reads on from the right place.
TEST_F(RestoreSafety, FilesBesideARefusedLinkAreStillRestored) {
    writeFile(m_outside.filePath("victim.db"), "outside");
    ASSERT_TRUE(QFile::link(m_outside.filePath("victim.db"), m_restore.filePath("victim.db")));
    RawArchive()
        .header("", 10, 2)
        .entry("/data/victim.db", DosDateTime::pack(fixedDate()))
        .segment()
        .stored("evil")
        .i32(0)
        .entry("/data/card.db", DosDateTime::pack(fixedDate()))
        .segment()
        .stored("cards")
        .i32(0)
        .end()
        .save(archive());
    TBackupFile engine;
    ASSERT_TRUE(engine.Restore(archive(), m_restore.path()));
    EXPECT_EQ(readAll(m_restore.filePath("card.db")), QByteArray("cards"));
    EXPECT_EQ(readAll(m_outside.filePath("victim.db")), QByteArray("outside"));
    EXPECT_EQ(engine.FilesProcessed(), 1);
}

// ------------------------------------------------------------------ damaged archives

enum class Damage { CutInsideABlock, BadCompressedBlock, CutBeforeTheNextEntry, MissingVolume };

struct DamageCase {
    const char* name;
    Damage damage;
};

void PrintTo(const DamageCase& c, std::ostream* os) {
    *os << c.name;
}

class DamagedArchive : public RestoreSafety, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedArchive, LeavesTheExistingFileWholeAndIsNotCounted) {
    const DamageCase c = GetParam();
    // One half is noise kept as a stored block, the other a run of one letter kept as a compressed
    // block, so the archive under test holds both kinds.
    const QByteArray archived = randomBytes(16384) + QByteArray(16384, 'x');
    // The existing file gets a date of its own, so that the test can tell a file left alone from
    // one rewritten with the same content.
    writeFile(m_restore.filePath("card.db"), "the file as it was", fixedDate(10));
    QByteArray bytes = RawArchive()
                           .header("", archived.size(), 1)
                           .entry("/data/card.db", DosDateTime::pack(fixedDate()))
                           .segment()
                           .stored(archived.left(16384))
                           .compressed(archived.mid(16384))
                           .i32(0)
                           .end()
                           .bytes();
    switch (c.damage) {
        case Damage::CutInsideABlock:
            bytes.truncate(bytes.size() - 2000);
            break;
        case Damage::BadCompressedBlock:
            // An exclusive or with a nonzero value changes the byte whatever it held (0x00 becomes
            // 0x5a), so this case cannot turn into an undamaged archive if the compressed bytes
            // change.
            bytes[bytes.size() - 20] = char(bytes[bytes.size() - 20] ^ 0x5a);
            break;
        case Damage::CutBeforeTheNextEntry:
            // Only the last four bytes go, so both blocks of card.db are still complete. The
            // restore must fail all the same: having all of a file's data is not enough to put it
            // in place.
            bytes.chop(4);
            break;
        case Damage::MissingVolume:
            break;
    }
    // This case needs an archive split into volumes, so the engine writes it instead of
    // RawArchive, and the bytes built above are not used. The source lies in data/ while the
    // restore goes to big.bin directly below the target, so source and existing file stay apart.
    if (c.damage == Damage::MissingVolume) {
        writeFile(m_restore.filePath("data/big.bin"), archived);
        TBackupFile writer;
        writer.setMaxSize(100);
        writer.setCompressionLevel(clNone);
        ASSERT_TRUE(writer.Backup({m_restore.filePath("data/big.bin")}, archive()));
        // Asserting the removal also proves that the size limit did split the archive; with a
        // single volume there would be nothing to remove.
        ASSERT_TRUE(QFile::remove(m_out.filePath("save.002")));
        writeFile(m_restore.filePath("big.bin"), "the file as it was", fixedDate(10));
    } else {
        RawArchive().raw(bytes).save(archive());
    }
    const QString target = m_restore.filePath(c.damage == Damage::MissingVolume ? "big.bin" : "card.db");

    TBackupFile engine;
    engine.setOnError([](TBackupFile*, int, const QString&) {});
    EXPECT_FALSE(engine.Restore(archive(), m_restore.path()));
    EXPECT_NE(engine.ErrorCode(), TBackupFile::NoError);
    EXPECT_EQ(readAll(target), QByteArray("the file as it was"));
    EXPECT_EQ(QFileInfo(target).lastModified(), fixedDate(10));
    EXPECT_EQ(engine.FilesProcessed(), 0);
    EXPECT_TRUE(restoreLeftovers(m_restore.path()).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedArchive,
                         ::testing::Values(DamageCase{"CutInsideABlock", Damage::CutInsideABlock},
                                           DamageCase{"BadCompressedBlock", Damage::BadCompressedBlock},
                                           DamageCase{"CutBeforeTheNextEntry", Damage::CutBeforeTheNextEntry},
                                           DamageCase{"MissingVolume", Damage::MissingVolume}),
                         [](const auto& info) { return std::string(info.param.name); });

// The archive stops six bytes short inside the data of b.db, after a.db is complete. Files are put
// in place one at a time, so a.db stays restored and counted although the call as a whole fails.
TEST_F(RestoreSafety, FilesBeforeTheDamageAreRestoredAndCounted) {
    writeFile(m_restore.filePath("b.db"), "b as it was");
    QByteArray bytes = RawArchive()
                           .header("", 10, 2)
                           .entry("/data/a.db", DosDateTime::pack(fixedDate()))
                           .segment()
                           .stored("aaaa")
                           .i32(0)
                           .entry("/data/b.db", DosDateTime::pack(fixedDate()))
                           .segment()
                           .stored("bbbbbbbbbbbbbbbb")
                           .bytes();
    bytes.chop(6);
    RawArchive().raw(bytes).save(archive());
    TBackupFile engine;
    engine.setOnError([](TBackupFile*, int, const QString&) {});
    EXPECT_FALSE(engine.Restore(archive(), m_restore.path()));
    EXPECT_EQ(readAll(m_restore.filePath("a.db")), QByteArray("aaaa"));
    EXPECT_EQ(readAll(m_restore.filePath("b.db")), QByteArray("b as it was"));
    EXPECT_EQ(engine.FilesProcessed(), 1);
}

// ------------------------------------------------------------------ full disk

TEST_F(RestoreSafety, FullDiskLeavesTheExistingFileAndSaysWhy) {
    // Where no small disk can be had, a limit on file size stands in for it: 256 KiB of data
    // against a limit of 64 KiB. The system's error is then EFBIG instead of ENOSPC, which is why
    // the expected message is chosen the same way further down.
    SmallDisk disk;
    const QString folder = disk.available() ? disk.path() : m_restore.path();
    writeFile(QDir(folder).filePath("card.db"), "the file as it was");
    saveArchive("/data/card.db", randomBytes(disk.available() ? 1536 * 1024 : 256 * 1024));
    TBackupFile engine;
    QString reported;
    engine.setOnError([&](TBackupFile* sender, int, const QString& text) {
        reported = text + ": " + sender->ErrorDetail();
    });
    bool restored = true;
    {
        // The limit must cover the restore alone. The archive, itself larger than 64 KiB, is
        // written before it is set, and it is lifted at the end of this block, before the checks
        // run.
        std::optional<FileSizeLimit> limit;
        if (!disk.available())
            limit.emplace(64 * 1024);
        restored = engine.Restore(archive(), folder);
    }
    EXPECT_FALSE(restored);
    EXPECT_EQ(engine.ErrorCode(), TBackupFile::CannotReadFile);
    const QString why = systemMessage(disk.available() ? ENOSPC : EFBIG);
    EXPECT_TRUE(reported.contains(QDir(folder).filePath("card.db") +
                                  " : l'écriture du fichier restauré a échoué : " + why))
        << qPrintable(reported);
    // That is the C library's text for a number it does not know; finding it would mean that the
    // cause of the failed write was lost before the message was built.
    EXPECT_FALSE(reported.contains("Unknown error")) << qPrintable(reported);
    EXPECT_EQ(readAll(QDir(folder).filePath("card.db")), QByteArray("the file as it was"));
    EXPECT_EQ(engine.FilesProcessed(), 0);
    EXPECT_TRUE(restoreLeftovers(folder).isEmpty());
}

}  // namespace
