// Pins the exact bytes that the writer produces and that the reader accepts.
#include "archivetestsupport.h"

#include "backup/archiveformat.h"
#include "backup/dosdatetime.h"
#include "backup/tbackupfile.h"

#include <QFileInfo>

using namespace chronodex::backup;

using namespace ArchiveTest;

namespace {

// Gives each test a new temporary folder for its source files and builds the names that the
// archive should hold for them.
class ArchiveBytes : public ::testing::Test {
protected:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // An entry's name is the absolute path in lower case and in Latin-1, one byte per character.
    // The length before the name counts these bytes, so the expected archive must be built from
    // the same form.
    QByteArray storedName(const QString& name) const {
        return QFileInfo(path(name)).absoluteFilePath().toLower().toLatin1();
    }

    QTemporaryDir m_dir;
};

TEST(DosDateTime, PacksLocalDateIntoHighAndTimeIntoLowWord) {
    // 2024-03-15 13:45:30: date (44 << 9 | 3 << 5 | 15), time (13 << 11 | 45 << 5 | 15).
    const qint32 packed = DosDateTime::pack(fixedDate());
    // Seconds are held in steps of two, so 30 becomes 15. The year counts from 1980, so 2024
    // becomes 44. The sum is done unsigned because the high word may reach the sign bit.
    EXPECT_EQ(quint32(packed), (44u << 9 | 3u << 5 | 15u) << 16 | (13u << 11 | 45u << 5 | 15u));
    EXPECT_EQ(DosDateTime::unpack(packed), fixedDate());
    // A year before 1980 has no packed form: 1970 comes out as year 0, month 1, day 1, which is 1
    // January 1980 at midnight.
    EXPECT_EQ(DosDateTime::pack(QDateTime(QDate(1970, 1, 1), QTime(0, 0))), qint32(1 << 5 | 1) << 16);
    // Zero means month 0 and day 0, which is no date.
    EXPECT_FALSE(DosDateTime::unpack(0).isValid());
}

TEST(VolumeNames, ReplaceTheExtensionByThreeDigits) {
    EXPECT_EQ(ArchiveFormat::volumeFileName("/a/Chronodex.bck", 1), "/a/Chronodex.bck");
    EXPECT_EQ(ArchiveFormat::volumeFileName("/a/Chronodex.bck", 2), "/a/Chronodex.002");
    // Only a dot in the file name starts an extension. The dot in the folder "/a.b" stays, and a
    // name without an extension gets one.
    EXPECT_EQ(ArchiveFormat::volumeFileName("/a.b/save", 12), "/a.b/save.012");
    EXPECT_EQ(ArchiveFormat::volumeRecord(2), QByteArray("NEXT:DISK002"));
    EXPECT_EQ(ArchiveFormat::volumeOfRecord("NEXT:DISK017"), 17);
    // A record whose three places are not all digits gives 0, which is not a volume number, rather
    // than the digits read so far.
    EXPECT_EQ(ArchiveFormat::volumeOfRecord("NEXT:DISK1x3"), 0);
}

// Covers three block forms in one archive: a small block kept as a zlib stream, an empty file with
// no block, and a full block stored raw with a negative length. The header's total counts the
// files' own bytes, 5 + 0 + 16384, and not the space they take in the archive.
TEST_F(ArchiveBytes, TinyArchiveWithoutCompression) {
    const QByteArray big(16384, 'x');
    writeFile(path("a.txt"), "hello", fixedDate());
    writeFile(path("B.txt"), "", fixedDate());
    writeFile(path("c.bin"), big, fixedDate());
    TBackupFile engine;
    engine.setBackupTitle("T");
    engine.setCompressionLevel(clNone);
    // The archive goes to another folder than the sources, so the pattern *.* has just the three
    // files to find.
    QTemporaryDir outDir;
    const QString archive = outDir.filePath("x.bck");
    ASSERT_TRUE(engine.Backup({path("*.*")}, archive));

    const qint32 date = DosDateTime::pack(fixedDate());
    // Level 0 gives a stored deflate block inside a zlib stream; it fits for "hello" and is
    // written with a positive length, while 16384 bytes plus the stream's frame do not fit.
    const QByteArray helloStream = QByteArray::fromHex("7801010500faff68656c6c6f062c0215");
    // The stream for "hello" takes 2 bytes of zlib header, 5 of block header, 5 of data and 4 of
    // checksum, 16 in all. Each segment closes with a zero length, and one more zero after the
    // last entry is the end mark.
    const QByteArray expected = RawArchive()
                                    .header("T", 5 + 0 + 16384, 3)
                                    .entry(storedName("a.txt"), date)
                                    .segment()
                                    .i32(16)
                                    .raw(helloStream)
                                    .i32(0)
                                    .entry(storedName("b.txt"), date)
                                    .segment()
                                    .i32(0)
                                    .entry(storedName("c.bin"), date)
                                    .segment()
                                    .stored(big)
                                    .i32(0)
                                    .end()
                                    .bytes();
    // Compared as hex so that a failure prints readable bytes.
    EXPECT_EQ(readAll(archive).toHex(), expected.toHex());
}

// With file IDs on, a list entry comes before the files. Its size is added to the header's total,
// but the list is not counted as a file: the count stays 1.
TEST_F(ArchiveBytes, CompressedBlockAndFileIdList) {
    writeFile(path("hello.txt"), "hello hello hello hello\r\n", fixedDate());
    QTemporaryDir outDir;
    const QString archive = outDir.filePath("x.bck");
    TBackupFile engine;
    engine.setCompressionLevel(clMax);
    engine.setSaveFileID(true);
    ASSERT_TRUE(engine.Backup({path("*.*")}, archive));

    const qint32 date = DosDateTime::pack(fixedDate());
    // One line per file: stored name, tab, packed date, equals sign and size. The text written
    // above is 23 characters plus the line end, so 25.
    const QByteArray list = storedName("hello.txt") + "\t" + QByteArray::number(date) + "=25\r\n";
    const QByteArray bytes = readAll(archive);
    // The list's own date is that of its temporary file: take it from the archive.
    const int listDateAt = 4 + 0 + 4 + 4 + 4 + 9;
    // The offset adds up to 25: title length, empty title, total, count, name length, then the 9
    // letters of "FILE:LIST". A title set on the engine would move it.
    const qint32 listDate = qFromLittleEndian<qint32>(bytes.constData() + listDateAt);
    const QByteArray expected = RawArchive()
                                    .header("", 25 + list.size(), 1)
                                    .entry("FILE:LIST", listDate)
                                    .segment()
                                    .compressed(list)
                                    .i32(0)
                                    .entry(storedName("hello.txt"), date)
                                    .segment()
                                    .i32(18)
                                    .raw(QByteArray::fromHex("78dacb48cdc9c957c8402779b900798908c8"))
                                    .i32(0)
                                    .end()
                                    .bytes();
    EXPECT_EQ(bytes.toHex(), expected.toHex());
}

TEST_F(ArchiveBytes, ReadsAnArchiveMadeOnWindows) {
    // The name is split into two literals because "e" is a hex digit: written in one piece, the
    // escape would swallow the letters after it. The UTF-8 name further down is split for the same
    // reason.
    const QByteArray archive = RawArchive()
                                   .header("Chronodex 15/03/24 13:45:30", 11, 1)
                                   .entry(
                                       "c:\\qta\\donn\xe9"
                                       "es\\card.db",
                                       DosDateTime::pack(fixedDate()))
                                   .segment()
                                   .compressed("card record")
                                   .i32(0)
                                   .end()
                                   .bytes();
    RawArchive().raw(archive).save(path("win.bck"));
    QTemporaryDir target;
    TBackupFile engine;
    // With the full path kept, the drive "c:" is dropped, the backslashes become folders under the
    // target, and the Latin-1 byte e9 becomes the letter é.
    engine.setRestoreFullPath(true);
    ASSERT_TRUE(engine.Restore(path("win.bck"), target.path()));
    const QString restored =
        target.filePath(QString::fromUtf8("qta/donn\xc3\xa9"
                                          "es/card.db"));
    EXPECT_EQ(readAll(restored), QByteArray("card record"));
    EXPECT_EQ(QFileInfo(restored).lastModified(), fixedDate());
    QString title;
    // These values come from the hand-made header: one file and 11 bytes, the length of "card
    // record".
    ASSERT_TRUE(engine.ReadArchiveInfo(path("win.bck"), nullptr, title));
    EXPECT_EQ(title, "Chronodex 15/03/24 13:45:30");
    EXPECT_EQ(engine.FileCount(), 1);
    EXPECT_EQ(engine.TotalSize(), 11);
}

}  // namespace
