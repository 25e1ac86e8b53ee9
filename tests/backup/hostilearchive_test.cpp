// Damaged and hostile archives end a restore or an information read with "Invalid archive type"
// or "Cannot read archive", without a crash and without allocating more than the file holds.
#include "archivetestsupport.h"

#include "backup/tbackupfile.h"

#include <QDirIterator>
#include <QRandomGenerator>

#include <limits>

using namespace chronodex::backup;

using namespace ArchiveTest;

namespace {

const qint32 kDate = 0x58000000;

// Leaves the archive open right after the segment mark of its one file, so that a case can append
// the data blocks, or the damage, it wants to try.
RawArchive withEntry(const QByteArray& name = "/d/a.txt") {
    return RawArchive().header("t", 5, 1).entry(name, kDate).segment();
}

// The bare zlib stream of `data`: mid(4) drops the length number that a compressed block starts
// with, so that a case can write a length of its own.
QByteArray zlibOf(const QByteArray& data) {
    return RawArchive().compressed(data).bytes().mid(4);
}

struct HostileCase {
    const char* what;
    QByteArray bytes;
    int error;
};

void PrintTo(const HostileCase& c, std::ostream* os) {
    *os << c.what;
}

// A block is a length and its data: positive for zlib data, negative for stored data, 0 after the
// last block of a file. A block holds at most 16384 bytes, so 16385 is tried on either side of
// zero and once as the inflated size. A fault in the title or header, data that ends too early or
// a missing volume gives `unreadable`; a length, mark, record or stream that breaks the format
// gives `invalid`.
std::vector<HostileCase> hostileCases() {
    const int invalid = TBackupFile::InvalidArchive;
    const int unreadable = TBackupFile::CannotReadArchive;
    const qint32 huge = std::numeric_limits<qint32>::max();
    QByteArray cutZlib = zlibOf(QByteArray(3000, 'z') + "tail");
    // A zlib stream ends with a four-byte checksum; taking five bytes also cuts into the deflate
    // data. The block length is written to match the cut, so only the inflating can notice the
    // loss.
    cutZlib.chop(5);
    return {
        {"empty file", {}, unreadable},
        {"huge title length", RawArchive().i32(huge).raw("abc").bytes(), unreadable},
        {"negative title length", RawArchive().i32(-5).raw("abcdefghijkl").bytes(), unreadable},
        {"header cut short", RawArchive().text("title").i32(5).bytes(), unreadable},
        {"huge name length", RawArchive().header("t", 5, 1).i32(huge).raw("abc").bytes(), invalid},
        {"negative name length", RawArchive().header("t", 5, 1).i32(-1).bytes(), invalid},
        {"name beyond the end", RawArchive().header("t", 5, 1).i32(400).raw("abc").bytes(), unreadable},
        {"no segment mark",
         RawArchive().header("t", 5, 1).entry("/d/a.txt", kDate).raw("EC3\0").i32(0).end().bytes(), invalid},
        {"block longer than a block", withEntry().i32(16385).raw(QByteArray(16385, 'x')).i32(0).end().bytes(),
         invalid},
        {"stored block longer than a block",
         withEntry().i32(-16385).raw(QByteArray(16385, 'x')).i32(0).end().bytes(), invalid},
        {"smallest length", withEntry().i32(std::numeric_limits<qint32>::min()).i32(0).end().bytes(),
         invalid},
        {"block beyond the end", withEntry().i32(-9000).raw("short").bytes(), unreadable},
        {"block inflating beyond 16384", withEntry().compressed(QByteArray(16385, 'a')).i32(0).end().bytes(),
         invalid},
        {"not a zlib stream", withEntry().i32(6).raw("garbag").i32(0).end().bytes(), invalid},
        {"zlib stream cut short", withEntry().i32(cutZlib.size()).raw(cutZlib).i32(0).end().bytes(), invalid},
        {"volume record before any file", RawArchive().header("t", 5, 1).text("NEXT:DISK002").bytes(),
         invalid},
        {"volume record going back", withEntry().i32(0).text("NEXT:DISK001").bytes(), invalid},
        {"volume record without digits", withEntry().i32(0).text("NEXT:DISKabc").bytes(), invalid},
        {"no end mark", withEntry().stored("hello").i32(0).bytes(), unreadable},
        {"missing volume", withEntry().stored("hello").i32(0).text("NEXT:DISK002").bytes(), unreadable},
    };
}

class HostileArchives : public ::testing::TestWithParam<HostileCase> {
protected:
    QTemporaryDir m_dir;
};

// Restore must return false, keep the code in ErrorCode and pass it to the handler exactly once.
// The engine must not stay busy after the failure either.
TEST_P(HostileArchives, EndWithAnArchiveError) {
    const QString archive = m_dir.filePath("bad.bck");
    RawArchive().raw(GetParam().bytes).save(archive);
    TBackupFile engine;
    QList<int> reported;
    engine.setOnError([&](TBackupFile*, int code, const QString&) { reported.append(code); });
    EXPECT_FALSE(engine.Restore(archive, m_dir.filePath("out")));
    EXPECT_EQ(engine.ErrorCode(), GetParam().error) << qPrintable(engine.ErrorDetail());
    EXPECT_EQ(reported, QList<int>{GetParam().error});
    EXPECT_FALSE(engine.IsBusy());
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileArchives, ::testing::ValuesIn(hostileCases()));

// ReadArchiveInfo reports InvalidArchive even for a huge title length, where Restore gives
// CannotReadArchive. The other two cases damage the file-ID list: a block length of 16385, and
// 20000 bytes that inflate beyond the 16384 of a block.
TEST(HostileArchiveInfo, DamagedHeaderOrListIsAnInvalidArchive) {
    QTemporaryDir dir;
    const QString archive = dir.filePath("bad.bck");
    const QList<QByteArray> cases = {
        RawArchive().i32(std::numeric_limits<qint32>::max()).bytes(),
        RawArchive().header("t", 1, 1).entry("FILE:LIST", kDate).segment().i32(16385).bytes(),
        RawArchive()
            .header("t", 1, 1)
            .entry("FILE:LIST", kDate)
            .segment()
            .compressed(QByteArray(20000, 'l'))
            .bytes(),
    };
    for (const QByteArray& bytes : cases) {
        RawArchive().raw(bytes).save(archive);
        TBackupFile engine;
        int reported = 0;
        engine.setOnError([&](TBackupFile*, int code, const QString&) { reported = code; });
        QStringList lines;
        QString title;
        EXPECT_FALSE(engine.ReadArchiveInfo(archive, &lines, title));
        EXPECT_EQ(reported, int(TBackupFile::InvalidArchive));
        EXPECT_TRUE(lines.isEmpty());
    }
}

// Random damage to a sound archive: every outcome is a clean end, and nothing lands outside the
// restore folder.
TEST(MutatedArchives, NeverCrashNorWriteOutsideTheFolder) {
    QTemporaryDir dir;
    const QString source = dir.filePath("src");
    writeFile(source + "/a.txt", QByteArray(20000, 'a') + "end");
    writeFile(source + "/b.bin", "0123456789");
    const QString archive = dir.filePath("good.bck");
    {
        TBackupFile engine;
        // With a file-ID list in the archive, the ReadArchiveInfo of each round has a list to
        // read.
        engine.setSaveFileID(true);
        ASSERT_TRUE(engine.Backup({source + "/*.*"}, archive));
    }
    const QByteArray good = readAll(archive);
    QRandomGenerator random(2024);
    const QString damaged = dir.filePath("damaged.bck");
    const QString out = dir.filePath("out");
    for (int round = 0; round < 600; ++round) {
        QByteArray bytes = good;
        const int edits = 1 + random.bounded(4);
        // A cut at 0 leaves nothing, and random.bounded needs a size above 0, so the edits stop at
        // an empty archive.
        for (int e = 0; e < edits && !bytes.isEmpty(); ++e) {
            const int at = random.bounded(bytes.size());
            switch (random.bounded(4)) {
                case 0:
                    bytes[at] = char(random.bounded(256));
                    break;
                case 1:
                    bytes.truncate(at);
                    break;
                case 2:
                    // Overwrites four bytes with a random number; closer than that to the end it
                    // replaces what is left, and the array grows.
                    bytes.replace(at, 4, int32(qint32(random.generate())));
                    break;
                default:
                    // Pushes the rest of the archive back by inserting either the largest length
                    // or -16384, the longest stored block allowed.
                    bytes.insert(at, int32(random.bounded(2) ? 0x7FFFFFFF : -16384));
                    break;
            }
        }
        RawArchive().raw(bytes).save(damaged);
        TBackupFile engine;
        engine.setOnError([](TBackupFile*, int, const QString&) {});
        engine.setRestoreFullPath(random.bounded(2) == 1);
        engine.Restore(damaged, out);
        const int code = engine.ErrorCode();
        // CannotReadFile is not an accepted end here, although `out` keeps the files of earlier
        // rounds.
        EXPECT_TRUE(code == 0 || code == TBackupFile::InvalidArchive ||
                    code == TBackupFile::CannotReadArchive)
            << "round " << round << " code " << code;
        QStringList lines;
        QString title;
        engine.ReadArchiveInfo(damaged, &lines, title);
    }
    // Walks the whole temporary folder, hidden files included, so that a file written beside `out`
    // is found.
    QDirIterator it(dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The slash keeps a sibling whose name merely starts like `out` from passing.
        EXPECT_TRUE(path.startsWith(out + "/") || path.startsWith(source + "/") || path == archive ||
                    path == damaged)
            << qPrintable(path);
    }
}

}  // namespace
