// A restore never replaces the data store under a program that has it open, whether that
// program has read from it yet or not, in this process or another, and whenever it opened it.
#include "archivetestsupport.h"

#include "backup/tbackupfile.h"
#include "db/database.h"

#include <QFileInfo>
#include <QProcess>
#include "testpaths.h"

using namespace chronodex::backup;

using namespace ArchiveTest;
using chronodex::db::Database;

namespace {

// Holds two data folders, each with its own store: m_data is the source of the archive, and
// m_restore has the store that a restore would replace. Tests open the second one and check that
// its bytes stay the same.
class StoreInUse : public ::testing::Test {
protected:
    void SetUp() override {
        // createDataFolder returns an error that converts to true on failure, so success is
        // asserted with ASSERT_FALSE; the same goes for Database::open below.
        ASSERT_FALSE(Database::createDataFolder(m_data.path()));
        ASSERT_FALSE(Database::createDataFolder(m_restore.path()));
        writeFile(m_restore.filePath("marker.txt"), "restore folder");
        TBackupFile engine;
        ASSERT_TRUE(engine.Backup({m_data.filePath("*.*")}, archive()));
        // Read last, once both stores exist and nothing has them open, so that later comparisons
        // start from a store at rest.
        m_storeBefore = readAll(store());
    }
    QString archive() const { return m_out.filePath("save.bck"); }
    QString store() const { return m_restore.filePath("chronodex.sqlite"); }
    // Clearing the report first matters where a test restores twice: the message printed after the
    // second call must not be the refusal from the first. The handler keeps a pointer to the
    // fixture, so the engine must not be used after the test ends.
    bool restore(TBackupFile& engine) {
        m_reported.clear();
        engine.setOnError([this](TBackupFile* sender, int, const QString& text) {
            m_reported = text + ": " + sender->ErrorDetail();
        });
        return engine.Restore(archive(), m_restore.path());
    }
    void expectRefusedAndUntouched(TBackupFile& engine) {
        EXPECT_EQ(engine.ErrorCode(), TBackupFile::StoreInUse);
        // One statement of the fault, then what to do about it.
        EXPECT_EQ(m_reported.count(QStringLiteral("ouverte dans un autre programme")), 1)
            << qPrintable(m_reported);
        EXPECT_TRUE(m_reported.contains(store() + " : fermez tous les programmes Chronodex"))
            << qPrintable(m_reported);
        EXPECT_EQ(readAll(store()), m_storeBefore);
        EXPECT_TRUE(
            QDir(m_restore.path()).entryList({".chronodex-restore-*"}, QDir::Files | QDir::Hidden).isEmpty());
    }

    QTemporaryDir m_data;
    QTemporaryDir m_out;
    QTemporaryDir m_restore;
    QByteArray m_storeBefore;
    QString m_reported;
};

// SQLite takes no lock on a database until it first reads or writes, so a look at its locks alone
// would miss this connection. The second restore, after the close, shows that the open store was
// the only obstacle.
TEST_F(StoreInUse, ARestoreMissesNoProgramOfThisProcessThatHasNotReadYet) {
    Database open;
    ASSERT_FALSE(open.open(m_restore.path()));
    TBackupFile engine;
    EXPECT_FALSE(restore(engine));
    expectRefusedAndUntouched(engine);
    open.close();
    EXPECT_TRUE(restore(engine)) << qPrintable(m_reported);
}

TEST_F(StoreInUse, ARestoreMissesNoOtherProgramThatHasNotReadYet) {
    QProcess holder;
    holder.start(QStringLiteral(CHRONODEX_BINARY_DIR "/tests/backup/backup_store_holder"),
                 {m_restore.path()});
    ASSERT_TRUE(holder.waitForReadyRead(20000)) << holder.readAllStandardError().toStdString();
    // The holder prints this line only after its open succeeded, so from here on the store is
    // known to be held; without the wait the restore could run first and pass.
    ASSERT_EQ(holder.readLine(), QByteArray("open\n"));
    TBackupFile engine;
    EXPECT_FALSE(restore(engine));
    expectRefusedAndUntouched(engine);
    // Closing its standard input ends the holder's read loop, and it closes the store as it exits.
    // The wait that follows is needed before the second restore can succeed.
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(20000));
    EXPECT_TRUE(restore(engine)) << qPrintable(m_reported);
}

TEST_F(StoreInUse, AProgramThatOpensTheStoreDuringTheRestoreStopsTheReplacement) {
    TBackupFile engine;
    Database late;
    engine.setOnProgress([&](TBackupFile*, const QString& name, TPercentage, bool&) {
        // The store is free when the restore starts and is taken at the first progress report that
        // names it, so a check made only at the start would miss it. The isOpen test keeps later
        // reports from opening it again.
        if (Database::isStoreFile(name) && !late.isOpen()) {
            ASSERT_FALSE(late.open(m_restore.path()));
        }
    });
    EXPECT_FALSE(restore(engine));
    // Guards the test itself: if no report had named the store, nothing would have been opened
    // during the restore.
    ASSERT_TRUE(late.isOpen());
    expectRefusedAndUntouched(engine);
}

TEST_F(StoreInUse, TheStoreAndItsCompanionFilesAreNeverArchivedOrRestoredAlone) {
    writeFile(m_data.filePath("chronodex.sqlite-wal"), "stale log");
    TBackupFile engine;
    // The list of files that ReadArchiveInfo returns is written only with this set. Each line
    // starts with the path, up to the first tab, which is what the loop below cuts out.
    engine.setSaveFileID(true);
    ASSERT_TRUE(engine.Backup({m_data.filePath("*.*")}, archive()));
    QStringList lines;
    QString title;
    ASSERT_TRUE(engine.ReadArchiveInfo(archive(), &lines, title));
    QStringList names;
    for (const QString& line : lines)
        names.append(QFileInfo(line.section('\t', 0, 0)).fileName());
    EXPECT_EQ(names, QStringList{"chronodex.sqlite"});

    // An archive from elsewhere that holds the store's lock file must not replace it.
    RawArchive()
        .header("", 4, 1)
        .entry("/data/chronodex.sqlite-lock", 0)
        .segment()
        .stored("lock")
        .i32(0)
        .end()
        .save(archive());
    Database open;
    ASSERT_FALSE(open.open(m_restore.path()));
    const QFileInfo lockBefore(store() + "-lock");
    // The archive holds no store, only the lock file, so the restore succeeds although the store
    // is open; the entry is skipped with a reason and the lock file keeps its content.
    EXPECT_TRUE(restore(engine)) << qPrintable(m_reported);
    ASSERT_EQ(engine.SkippedEntries().size(), 1);
    EXPECT_TRUE(engine.SkippedEntries()[0].reason.contains("fait partie des tables"));
    EXPECT_NE(readAll(store() + "-lock"), QByteArray("lock"));
    open.close();
    EXPECT_FALSE(Database::storeInUse(m_restore.path()));
}

}  // namespace
