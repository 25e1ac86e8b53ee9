// A restore whose target folder cannot be made (a file stands where the folder should be, which
// stops root as well as anyone) fails that entry with the reason, names it among the entries left
// out, and leaves what stands there as it was.
#include "archivetestsupport.h"

#include "backup/dosdatetime.h"
#include "backup/restoredfile.h"
#include "backup/tbackupfile.h"

#include <cerrno>
#include <cstring>

using namespace chronodex::backup;
using namespace ArchiveTest;

namespace {

struct FolderCase {
    const char* name;
    const char* restoreFolder;  // below the test's folder
    bool fullPath;
    const char* blockingFile;   // below the test's folder
    const char* blockedFolder;  // the folder that cannot be made, below the test's folder
};

class RestoreFolderNotMade : public ::testing::TestWithParam<FolderCase> {
protected:
    QString path(const char* below) const { return *below ? m_dir.filePath(below) : m_dir.path(); }
    QTemporaryDir m_dir;
};

TEST_P(RestoreFolderNotMade, FailsTheEntryWithTheReason) {
    const FolderCase& c = GetParam();
    writeFile(path(c.blockingFile), "a file, not a folder");
    const QString archive = m_dir.filePath("save.bck");
    RawArchive()
        .header("", 5, 1)
        .entry("c:\\data\\card.db", DosDateTime::pack(fixedDate()))
        .segment()
        .stored("cards")
        .i32(0)
        .end()
        .save(archive);

    TBackupFile engine;
    engine.setRestoreFullPath(c.fullPath);
    engine.Restore(archive, path(c.restoreFolder));
    EXPECT_EQ(engine.FilesProcessed(), 0);
    ASSERT_EQ(engine.SkippedEntries().size(), 1);
    const QString reason = engine.SkippedEntries()[0].reason;
    EXPECT_TRUE(reason.contains(path(c.blockedFolder))) << qPrintable(reason);
    EXPECT_TRUE(reason.contains(QString::fromLocal8Bit(std::strerror(ENOTDIR)))) << qPrintable(reason);
    EXPECT_EQ(readAll(path(c.blockingFile)), QByteArray("a file, not a folder"));

    // The same from the restored file's side.
    RestoredFile file;
    QString why;
    EXPECT_EQ(file.create(path(c.restoreFolder),
                          path(c.restoreFolder) + (c.fullPath ? "/data/card.db" : "/card.db"), &why),
              RestoredFile::Status::NoFolder);
    EXPECT_TRUE(why.contains(path(c.blockedFolder))) << qPrintable(why);
}

INSTANTIATE_TEST_SUITE_P(Folders, RestoreFolderNotMade,
                         ::testing::Values(FolderCase{"RestoreFolderBelowAFile", "plain/restore", false,
                                                      "plain", "plain/restore"},
                                           FolderCase{"StoredFolderIsAFile", "", true, "data", "data"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
