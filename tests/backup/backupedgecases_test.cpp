// Edge cases of writing archives: block forms, sizes, volumes, the archive's own folder,
// stopping, a file that shrinks, and the same bytes whatever the number of threads.
#include "archivetestsupport.h"

#include "backup/archiveformat.h"
#include "backup/blockpipeline.h"
#include "backup/tbackupfile.h"

#include <QFileInfo>
#include <QRandomGenerator>

using namespace chronodex::backup;

using namespace ArchiveTest;

namespace {

// The same seed gives the same bytes, so a test's data does not change from run to run.
// bounded(256) covers the byte values 0 to 255.
QByteArray randomBytes(int size, quint32 seed = 7) {
    QRandomGenerator random(seed);
    QByteArray out(size, Qt::Uninitialized);
    for (char& c : out)
        c = char(random.bounded(256));
    return out;
}

// Text that compresses well, like the rows of a table.
QByteArray tableRows(int size) {
    // Whole rows are added until the size is reached, then the last one is cut to fit; size 0
    // gives no bytes. Row 0 reads "0","100000","2024-03-01","08:0". A shorter result is the
    // beginning of any longer one.
    QByteArray out;
    for (int row = 0; out.size() < size; ++row)
        out += "\"" + QByteArray::number(row % 97) + "\",\"" + QByteArray::number(100000 + row * 7) +
               "\",\"2024-03-" + QByteArray::number(row % 28 + 1) +
               "\",\"08:" + QByteArray::number(row % 60) + "\"\r\n";
    out.truncate(size);
    return out;
}

// Sources, archive and restored files each have their own folder, so a restore cannot pass by
// finding the source files.
class BackupEdgeCases : public ::testing::Test {
protected:
    QString data(const QString& name) const { return m_data.filePath(name); }
    QString archive() const { return m_out.filePath("Chronodex.bck"); }
    // Reads the first volume only, so it suits archives that were not split; endMark tells whether
    // the end mark was reached.
    QList<ParsedEntry> entries(bool& endMark) const { return parseVolume(readAll(archive()), true, endMark); }

    QTemporaryDir m_data;
    QTemporaryDir m_out;
    QTemporaryDir m_restore;
};

TEST_F(BackupEdgeCases, BlockThatDoesNotCompressIsStoredAndRestored) {
    // 60000 bytes make three full blocks and one of 10848. Blocks 0 and 1 are purely random, block
    // 2 mixes 7232 random bytes with rows, and block 3 holds rows only. Block 2 is left unchecked
    // because its outcome depends on the mixture.
    const QByteArray bytes = randomBytes(40000) + tableRows(20000);
    writeFile(data("mixed.bin"), bytes);
    TBackupFile engine;
    engine.setCompressionLevel(clMax);
    ASSERT_TRUE(engine.Backup({data("*.*")}, archive()));
    bool endMark = false;
    const QList<ParsedEntry> list = entries(endMark);
    ASSERT_TRUE(endMark);
    ASSERT_EQ(list.size(), 1);
    ASSERT_EQ(list[0].blocks.size(), 4);
    // A negative length marks a block stored as it is; a positive one is the compressed length.
    EXPECT_EQ(list[0].blocks[0], -16384);
    EXPECT_EQ(list[0].blocks[1], -16384);
    EXPECT_GT(list[0].blocks[3], 0);  // the table rows compress
    ASSERT_TRUE(engine.Restore(archive(), m_restore.path()));
    EXPECT_EQ(readAll(m_restore.filePath("mixed.bin")), bytes);
}

// A file size and the number of blocks its entry must have: the size divided by 16384, rounded up.
struct SizeCase {
    int size;
    int blocks;
};

void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << c.size << " bytes";
}

class FileSizes : public BackupEdgeCases, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(FileSizes, GiveOneBlockPerStartedBlockSize) {
    const QByteArray bytes = tableRows(GetParam().size);
    writeFile(data("f.txt"), bytes);
    TBackupFile engine;
    ASSERT_TRUE(engine.Backup({data("*.*")}, archive()));
    bool endMark = false;
    const QList<ParsedEntry> list = entries(endMark);
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].blocks.size(), GetParam().blocks);
    ASSERT_TRUE(engine.Restore(archive(), m_restore.path()));
    EXPECT_EQ(readAll(m_restore.filePath("f.txt")), bytes);
    // readAll also returns no bytes for a missing file, so for size 0 only this line shows that
    // the empty file was really created.
    EXPECT_TRUE(QFileInfo::exists(m_restore.filePath("f.txt")));
}

// The sizes sit on both sides of a block's edge: 16384 bytes still fit in one block, 16385 need a
// second one of a single byte, and an empty file has none.
INSTANTIATE_TEST_SUITE_P(Sizes, FileSizes,
                         ::testing::Values(SizeCase{0, 0}, SizeCase{1, 1}, SizeCase{16383, 1},
                                           SizeCase{16384, 1}, SizeCase{16385, 2}, SizeCase{3 * 16384, 3}));

TEST_F(BackupEdgeCases, VolumesOfAFloppyDisk) {
    const QByteArray bytes = randomBytes(1600000);
    writeFile(data("big.bin"), bytes);
    writeFile(data("small.txt"), "after the big one");
    QList<int> asked;
    TBackupFile engine;
    engine.setMaxSize(1400000);
    engine.setOnNeedDisk([&](TBackupFile*, quint16 disk, bool&) { asked.append(disk); });
    ASSERT_TRUE(engine.Backup({data("*.*")}, archive()));
    // The first volume is not asked for; the handler is called only when the second one begins.
    EXPECT_EQ(asked, QList<int>{2});

    const QByteArray first = readAll(archive());
    const QByteArray second = readAll(m_out.filePath("Chronodex.002"));
    ASSERT_FALSE(second.isEmpty());
    EXPECT_EQ(second.left(4), QByteArray("EC2\0", 4));
    // Volume 1 ends: the segment's zero, then the record of length 12 "NEXT:DISK002".
    EXPECT_EQ(first.right(20), int32(0) + int32(12) + QByteArray("NEXT:DISK002"));
    // The change came before the first block that found the position at the limit.
    const qint64 beforeChange = first.size() - 20;
    // The volume changes once the position has reached 1400000 - 16484 = 1383516. The last block,
    // 4 bytes of length and 16384 of data, must therefore have begun below that position and ended
    // at or above it.
    EXPECT_GE(beforeChange, 1400000 - 16484);
    EXPECT_LT(beforeChange - (4 + 16384), 1400000 - 16484);
    // At worst a block begins at 1383515 and ends at 1399903; with the 20 closing bytes the volume
    // has 1399923, still within the limit.
    EXPECT_LE(first.size(), 1400000);

    bool endMark = false;
    const QList<ParsedEntry> rest = parseVolume(second, false, endMark);
    EXPECT_TRUE(endMark);
    // The second volume has no header. Its first entry is the rest of big.bin, which parseVolume
    // calls "(continued)", and small.txt follows.
    ASSERT_EQ(rest.size(), 2);
    EXPECT_TRUE(rest[1].name.endsWith("small.txt"));

    ASSERT_TRUE(engine.Restore(archive(), m_restore.path()));
    EXPECT_EQ(readAll(m_restore.filePath("big.bin")), bytes);
    EXPECT_EQ(readAll(m_restore.filePath("small.txt")), QByteArray("after the big one"));
    // The handler is still set during the restore, which asks for volume 2 once more.
    EXPECT_EQ(asked, (QList<int>{2, 2}));
}

TEST_F(BackupEdgeCases, VolumeLimitBelowOneBlockStillMovesOn) {
    const QByteArray bytes = randomBytes(5 * 16384);
    writeFile(data("r.bin"), bytes);
    TBackupFile engine;
    // The position is past so small a limit from the start. Each volume must still take one block,
    // or the backup would open volumes without end; five blocks thus give five volumes.
    engine.setMaxSize(100);
    ASSERT_TRUE(engine.Backup({data("*.*")}, archive()));
    EXPECT_EQ(engine.DiskNumber(), 5);
    ASSERT_TRUE(engine.Restore(archive(), m_restore.path()));
    EXPECT_EQ(readAll(m_restore.filePath("r.bin")), bytes);
}

TEST_F(BackupEdgeCases, ArchiveInsideItsOwnFolderIsNotStored) {
    writeFile(data("card.db"), "cards");
    const QString inside = data("Chronodex.bck");
    TBackupFile engine;
    for (int run = 0; run < 2; ++run) {  // the second run finds the first archive there
        ASSERT_TRUE(engine.Backup({data("*.*")}, inside));
        EXPECT_EQ(engine.FileCount(), 1);
    }
    bool endMark = false;
    const QList<ParsedEntry> list = parseVolume(readAll(inside), true, endMark);
    ASSERT_EQ(list.size(), 1);
    // The count of one and this name together show that the archive left out itself and not the
    // data file.
    EXPECT_TRUE(list[0].name.endsWith("/card.db"));
}

TEST_F(BackupEdgeCases, SubfoldersComeFirstAndEveryFileOnce) {
    writeFile(data("top.db"), "1");
    writeFile(data("Sub/inner.db"), "2");
    writeFile(data("Sub/note.txt"), "3");
    writeFile(data(".hidden.db"), "4");
    TBackupFile engine;
    // The masks overlap: top.db and .hidden.db match both and must still be stored once. The /s
    // takes in Sub, whose note.txt matches neither mask.
    ASSERT_TRUE(engine.Backup({data("*.db /s"), data("*.db")}, archive()));
    bool endMark = false;
    QStringList names;
    // Cuts the temporary folder's path and the slash after it from each stored name. The expected
    // "sub" shows that names are stored in lower case.
    for (const ParsedEntry& entry : entries(endMark))
        names.append(QString::fromLatin1(entry.name).mid(m_data.path().size() + 1));
    EXPECT_EQ(names, (QStringList{"sub/inner.db", ".hidden.db", "top.db"}));
}

TEST_F(BackupEdgeCases, IncrementalModeStoresEveryFileAndKeepsArchiveFlagOn) {
    writeFile(data("a.db"), "a");
    writeFile(data("b.db"), "b");
    TBackupFile engine;
    // The order matters: the flag is switched off first, so that finding it on afterwards shows
    // that choosing incremental mode switched it on.
    engine.setSetArchiveFlag(false);
    engine.setBackupMode(bmIncremental);
    EXPECT_TRUE(engine.SetArchiveFlag());
    ASSERT_TRUE(engine.Backup({data("*.*")}, archive()));
    EXPECT_EQ(engine.FileCount(), 2);
    ASSERT_TRUE(engine.Backup({data("*.*")}, archive()));  // nothing was "cleared" by the first run
    EXPECT_EQ(engine.FileCount(), 2);
}

// A stopped backup writes no archive at all rather than one without its end mark, which would
// have replaced an earlier archive of the same name.
TEST_F(BackupEdgeCases, StopEndsTheBackupWithoutLeavingAnArchive) {
    writeFile(data("a.txt"), tableRows(10 * 16384));
    writeFile(data("b.txt"), tableRows(100));
    TBackupFile engine;
    int blocks = 0;
    engine.setOnProgress([&](TBackupFile* sender, const QString& name, TPercentage, bool&) {
        // The third report comes early in the ten blocks of a.txt, so the backup is stopped inside
        // an entry, with b.txt still to come.
        if (!name.isEmpty() && ++blocks == 3)
            sender->Stop();
    });
    EXPECT_FALSE(engine.Backup({data("*.*")}, archive()));
    EXPECT_FALSE(engine.IsBusy());
    EXPECT_EQ(engine.ErrorCode(), 0);
    // Not an exact count: further reports may arrive after Stop() has been called.
    EXPECT_GE(blocks, 3);
    EXPECT_FALSE(QFileInfo::exists(archive()));
    // Hidden files are listed too, so a working file left behind would fail the test.
    EXPECT_EQ(QDir(QFileInfo(archive()).absolutePath()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

TEST_F(BackupEdgeCases, ProgressRunsFromZeroToHundred) {
    writeFile(data("a.txt"), tableRows(4 * 16384));
    TBackupFile engine;
    QList<int> percents;
    engine.setOnProgress(
        [&](TBackupFile*, const QString&, TPercentage percent, bool&) { percents.append(percent); });
    ASSERT_TRUE(engine.Backup({data("*.*")}, archive()));
    // Four full blocks add 25 percent each. 100 is expected twice: the last block reaches it, and
    // one more report follows at the end.
    EXPECT_EQ(percents, (QList<int>{0, 25, 50, 75, 100, 100}));
}

// The compressing threads read a few blocks ahead of the writer, as many as the pipeline's depth
// for the number of threads; the file is made longer than that so that it shrinks while it is
// being read whatever the number of threads, the machine's own (0) included.
class ShrinkingFile : public BackupEdgeCases, public ::testing::WithParamInterface<int> {};

TEST_P(ShrinkingFile, EndsItsEntryWhereItsReadsEnd) {
    TBackupFile engine;
    // For 0 the engine keeps its own number of threads, which the depth below is then computed
    // from.
    if (GetParam() > 0)
        engine.setCompressionThreads(GetParam());
    // This pipeline is built only to ask its depth; nothing is compressed with it.
    const int readAhead = BlockPipeline(6, engine.compressionThreads()).depth();
    const QByteArray bytes = tableRows((readAhead + 8) * ArchiveFormat::kBlockSize);
    writeFile(data("a.txt"), bytes);
    writeFile(data("b.txt"), "next file");
    bool truncated = false;
    engine.setOnProgress([&](TBackupFile*, const QString& name, TPercentage, bool&) {
        if (!truncated && name.endsWith("a.txt")) {
            // Cuts the file at its first report, while at least eight blocks lie beyond the
            // read-ahead. The first block stays whole, and 100 bytes of the second remain.
            QFile(data("a.txt")).resize(ArchiveFormat::kBlockSize + 100);
            truncated = true;
        }
    });
    ASSERT_TRUE(engine.Backup({data("*.*")}, archive()));
    ASSERT_TRUE(truncated);
    engine.setOnProgress({});
    ASSERT_TRUE(engine.Restore(archive(), m_restore.path()));
    const QByteArray restored = readAll(m_restore.filePath("a.txt"));
    // How many blocks were read before the cut depends on the threads' timing, so only bounds are
    // checked: shorter than the original, at least the untouched first block, and no byte that
    // differs from the original.
    EXPECT_LT(restored.size(), bytes.size());
    EXPECT_GE(restored.size(), ArchiveFormat::kBlockSize);
    EXPECT_TRUE(bytes.startsWith(restored));
    // The next file can only be found if the shortened entry was closed properly.
    EXPECT_EQ(readAll(m_restore.filePath("b.txt")), QByteArray("next file"));
}

INSTANTIATE_TEST_SUITE_P(Threads, ShrinkingFile, ::testing::Values(1, 2, 4, 16, 0),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // Test names may hold no spaces or signs, hence forms such as
                             // "4Threads"; 0 gets a name of its own.
                             return info.param > 0 ? std::to_string(info.param) + "Threads"
                                                   : std::string("MachineThreads");
                         });

TEST_F(BackupEdgeCases, FileThatShrankAfterTheListWasMadeHoldsWhatIsLeft) {
    // b.txt shrinks while a.txt is stored, before any of its blocks is read.
    writeFile(data("a.txt"), tableRows(3 * ArchiveFormat::kBlockSize));
    const QByteArray bytes = tableRows(5 * ArchiveFormat::kBlockSize);
    writeFile(data("b.txt"), bytes);
    TBackupFile engine;
    bool truncated = false;
    engine.setOnProgress([&](TBackupFile*, const QString& name, TPercentage, bool&) {
        if (!truncated && name.endsWith("a.txt")) {
            // Relies on a.txt being stored before b.txt. The list was made with five blocks for
            // b.txt, and 100 bytes are left when its turn comes.
            QFile(data("b.txt")).resize(100);
            truncated = true;
        }
    });
    ASSERT_TRUE(engine.Backup({data("*.*")}, archive()));
    ASSERT_TRUE(truncated);
    engine.setOnProgress({});
    ASSERT_TRUE(engine.Restore(archive(), m_restore.path()));
    // Exact this time, unlike in ShrinkingFile, because the cut comes before the first read of
    // b.txt.
    EXPECT_EQ(readAll(m_restore.filePath("b.txt")), bytes.left(100));
    EXPECT_EQ(readAll(m_restore.filePath("a.txt")).size(), 3 * ArchiveFormat::kBlockSize);
}

TEST_F(BackupEdgeCases, SameBytesWhateverTheNumberOfThreads) {
    // The files cover the different block forms: a.txt has 31 blocks, the last of 5 bytes; b.bin
    // has three random blocks and a compressible one of 9000 bytes; c.txt has none.
    writeFile(data("a.txt"), tableRows(30 * 16384 + 5));
    writeFile(data("b.bin"), randomBytes(3 * 16384) + tableRows(9000));
    writeFile(data("c.txt"), "");
    QByteArray reference;
    for (const int threads : {1, 2, 4}) {
        TBackupFile engine;
        engine.setCompressionLevel(clMax);
        engine.setSaveFileID(true);
        engine.setCompressionThreads(threads);
        ASSERT_TRUE(engine.Backup({data("*.*")}, archive()));
        // The file-ID list's date is that of a new temporary file; compare what follows the header.
        QByteArray bytes = readAll(archive());
        // Removes the date at offset 25. Before it stand the length of an empty title, the total,
        // the count and the name's length, 4 bytes each, then a name of 9 bytes.
        bytes.remove(4 + 4 + 4 + 4 + 9, 4);
        // The single-threaded run comes first and sets the reference for the others.
        if (reference.isEmpty())
            reference = bytes;
        else
            EXPECT_TRUE(bytes == reference) << threads << " threads";
    }
}

}  // namespace
