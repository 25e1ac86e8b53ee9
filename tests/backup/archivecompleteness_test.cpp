// An archive takes its name only once it is whole: a backup that fails or is stopped leaves an
// earlier archive of the same name as it was, and an archive cut short is reported as such.
#include "archivetestsupport.h"
#include "faultyfilesystem.h"

#include "backup/tbackupfile.h"
#include "fileio/systemerror.h"

#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>

#include <optional>
#include "testpaths.h"

using namespace chronodex::backup;

using namespace ArchiveTest;

namespace {

// The fixed seed gives the same bytes on each run, and random bytes do not shrink when compressed,
// so block and volume sizes stay predictable.
QByteArray randomBytes(int size) {
    QByteArray bytes(size, '\0');
    QRandomGenerator generator(11);
    for (char& c : bytes)
        c = char(generator.generate());
    return bytes;
}

class ArchiveCompleteness : public ::testing::Test {
protected:
    // Sources and archives lie in separate folders, so outFiles() lists nothing but what a backup
    // wrote. Hidden files are included so that a leftover working file would show.
    QString data(const QString& name) const { return m_data.filePath(name); }
    QString archive() const { return m_out.filePath("save.bck"); }
    QStringList outFiles() const {
        return QDir(m_out.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    // A good archive of two volumes, the one a failed backup must not harm.
    void makePreviousArchive() {
        // Two blocks, 16384 and 100 bytes. After the first one the volume has too little room left
        // below its 32768-byte limit for another full block, so the 100 bytes go to save.002.
        writeFile(data("card.db"), randomBytes(16384 + 100));
        TBackupFile engine;
        engine.setMaxSize(2 * 16384);
        engine.setCompressionLevel(clNone);
        ASSERT_TRUE(engine.Backup({data("*.*")}, archive()));
        ASSERT_EQ(engine.DiskNumber(), 2);
        m_previous = readAll(archive());
        m_previousSecond = readAll(m_out.filePath("save.002"));
    }
    // Compares both volumes byte for byte with the copies taken by makePreviousArchive, which must
    // have run before, then has a fresh engine check them as an archive.
    void expectPreviousArchiveIntact() {
        EXPECT_EQ(readAll(archive()), m_previous);
        EXPECT_EQ(readAll(m_out.filePath("save.002")), m_previousSecond);
        EXPECT_EQ(outFiles(), (QStringList{"save.002", "save.bck"}));
        TBackupFile check;
        EXPECT_TRUE(check.CheckArchiveComplete(archive()));
    }

    QTemporaryDir m_data;
    QTemporaryDir m_out;
    QByteArray m_previous;
    QByteArray m_previousSecond;
};

TEST_F(ArchiveCompleteness, ABackupThatRunsOutOfSpaceKeepsThePreviousArchive) {
    makePreviousArchive();
    // 80 blocks are 1310720 bytes, far above the 65536-byte file limit used below when there is no
    // small disk.
    writeFile(data("big.bin"), randomBytes(80 * 16384));
    SmallDisk disk;
    QString target = archive();
    if (disk.available()) {
        // The previous archive lies on the small disk itself, beside the one that fails.
        ASSERT_TRUE(QFile::copy(archive(), disk.filePath("save.bck")));
        ASSERT_TRUE(QFile::copy(m_out.filePath("save.002"), disk.filePath("save.002")));
        // The originals must go: QFile::copy does not overwrite, and the archive is copied back to
        // these names before the final check.
        ASSERT_TRUE(QFile::remove(archive()) && QFile::remove(m_out.filePath("save.002")));
        target = disk.filePath("save.bck");
    }
    TBackupFile engine;
    engine.setCompressionLevel(clNone);
    // On the small disk several volumes are written before it is full: all of them go again.
    engine.setMaxSize(disk.available() ? 300000 : 0);
    QString reported;
    engine.setOnError([&](TBackupFile* sender, int, const QString& text) {
        reported = text + ": " + sender->ErrorDetail();
    });
    bool done = true;
    {
        // The optional places a limit only when there is no small disk, and its scope destroys the
        // limit before the checks below.
        std::optional<FileSizeLimit> limit;
        if (!disk.available())
            limit.emplace(4 * 16384);
        done = engine.Backup({data("*.*")}, target);
    }
    EXPECT_FALSE(done);
    EXPECT_EQ(engine.ErrorCode(), TBackupFile::CannotWriteArchive);
    // The two setups fail with different system errors, a full disk or a file too large. Only the
    // folder at the start and the system's text at the end are compared; the file name between
    // them is left open.
    EXPECT_TRUE(
        reported.startsWith("Cannot write to archive: " + QFileInfo(target).absolutePath()) &&
        reported.endsWith(" : " + chronodex::fileio::systemErrorText(disk.available() ? ENOSPC : EFBIG)))
        << qPrintable(reported);
    if (disk.available()) {
        ASSERT_TRUE(QFile::copy(disk.filePath("save.bck"), archive()));
        ASSERT_TRUE(QFile::copy(disk.filePath("save.002"), m_out.filePath("save.002")));
        // Nothing of the failed volumes may remain on the small disk, hidden files included.
        EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                  (QStringList{"save.002", "save.bck"}));
    }
    expectPreviousArchiveIntact();
}

TEST_F(ArchiveCompleteness, AStoppedBackupKeepsThePreviousArchive) {
    makePreviousArchive();
    writeFile(data("big.bin"), randomBytes(10 * 16384));
    TBackupFile engine;
    engine.setMaxSize(2 * 16384);
    int blocks = 0;
    engine.setOnProgress([&](TBackupFile* sender, const QString& name, TPercentage, bool&) {
        // Reports without a file name are not counted. The two files make 12 blocks, so the fifth
        // report comes while the backup is still under way.
        if (!name.isEmpty() && ++blocks == 5)
            sender->Stop();
    });
    EXPECT_FALSE(engine.Backup({data("*.*")}, archive()));
    // A stop makes Backup return false without an error code, which tells it apart from a failure.
    EXPECT_EQ(engine.ErrorCode(), TBackupFile::NoError);
    expectPreviousArchiveIntact();
}

enum class Cut { None, InsideAnEntry, EndMark, SecondVolume };

struct CutCase {
    const char* name;
    Cut cut;
    bool complete;
};

// GoogleTest finds this by its name and prints the case's name instead of the raw bytes of the
// struct.
void PrintTo(const CutCase& c, std::ostream* os) {
    *os << c.name;
}

class ArchiveCut : public ArchiveCompleteness, public ::testing::WithParamInterface<CutCase> {};

// Damages only the second volume, then expects the engine and the command-line program to agree on
// whether the archive is whole.
TEST_P(ArchiveCut, IsFoundIncompleteByTheEngineAndByInfo) {
    const CutCase c = GetParam();
    makePreviousArchive();
    switch (c.cut) {
        case Cut::None:
            break;
        case Cut::InsideAnEntry:
            // save.002 has 116 bytes: the segment mark (4), the block length (4), 100 bytes of
            // data, the segment's zero (4) and the end mark (4). Keeping 16 stops 8 bytes into the
            // data.
            RawArchive()
                .raw(m_previousSecond.left(m_previousSecond.size() - 100))
                .save(m_out.filePath("save.002"));
            break;
        case Cut::EndMark:
            // Drops just the final zero; the entry before it is still whole.
            RawArchive().raw(m_previousSecond.chopped(4)).save(m_out.filePath("save.002"));
            break;
        case Cut::SecondVolume:
            ASSERT_TRUE(QFile::remove(m_out.filePath("save.002")));
            break;
    }
    TBackupFile engine;
    QString reported;
    engine.setOnError([&](TBackupFile* sender, int, const QString& text) {
        reported = text + ": " + sender->ErrorDetail();
    });
    EXPECT_EQ(engine.CheckArchiveComplete(archive()), c.complete);
    if (!c.complete) {
        EXPECT_EQ(engine.ErrorCode(), TBackupFile::IncompleteArchive);
        EXPECT_TRUE(reported.startsWith(QStringLiteral("L'archive est incomplète: ")))
            << qPrintable(reported);
        // The message must name the volume at fault, also when that file does not exist at all.
        EXPECT_TRUE(reported.contains("save.002")) << qPrintable(reported);
    }

    QProcess cli;
    // Runs the built program as its own process, so its exit code and both output streams are
    // tested too.
    cli.start(QStringLiteral(CHRONODEX_BINARY_DIR "/programs/cli/chronodex-cli"),
              {"backup", "info", archive()});
    ASSERT_TRUE(cli.waitForFinished(60000));
    const QString err = QString::fromUtf8(cli.readAllStandardError());
    EXPECT_EQ(cli.exitCode(), c.complete ? 0 : 1) << qPrintable(err);
    EXPECT_EQ(err.contains(QStringLiteral("L'archive est incomplète")), !c.complete) << qPrintable(err);
    // The file count is expected for a damaged archive as well: no case touches the first volume,
    // where the header stands.
    EXPECT_TRUE(QString::fromUtf8(cli.readAllStandardOutput()).contains("Fichiers : 1\n"));
}

// The last argument turns each case's name into the test's suffix, so the names must be plain
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Cuts, ArchiveCut,
                         ::testing::Values(CutCase{"Whole", Cut::None, true},
                                           CutCase{"CutInsideAnEntry", Cut::InsideAnEntry, false},
                                           CutCase{"WithoutEndMark", Cut::EndMark, false},
                                           CutCase{"SecondVolumeMissing", Cut::SecondVolume, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
