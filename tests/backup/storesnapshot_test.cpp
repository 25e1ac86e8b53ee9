// The data store is archived as one consistent database even while a program holds it open
// with changes still in its write-ahead log, and a restore never replaces it under a program.
#include "archivetestsupport.h"

#include "backup/tbackupfile.h"
#include "db/database.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <sqlite3.h>

using namespace chronodex::backup;

using namespace ArchiveTest;

namespace {

// An open connection to a data folder's store in WAL mode, as a running program holds it, with
// a table of its own beside the catalogue's (a restore takes only a whole store of ours).
class OpenStore {
public:
    // The folder is set up through Database first, so the store has the program's own tables
    // before this second, plain SQLite connection adds Sample. Automatic checkpoints are off, so
    // commits stay in the -wal file while the connection lives. IF NOT EXISTS lets the same class
    // open a restored store without losing its rows. Checks here are EXPECT because ASSERT returns
    // from the function, which a constructor does not allow.
    explicit OpenStore(const QString& path) {
        EXPECT_FALSE(chronodex::db::Database::createDataFolder(QFileInfo(path).absolutePath()));
        EXPECT_EQ(sqlite3_open(path.toUtf8().constData(), &m_db), SQLITE_OK);
        exec(
            "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
            "CREATE TABLE IF NOT EXISTS Sample(Num_emp INTEGER PRIMARY KEY, Nom TEXT);");
    }
    // When the last connection closes, SQLite copies the log into the main file and deletes it. A
    // store opened in an inner block is therefore one complete file after that block.
    ~OpenStore() { sqlite3_close(m_db); }
    void exec(const char* sql) {
        ASSERT_EQ(sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    }
    int cards() {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(m_db, "SELECT count(*) FROM Sample", -1, &statement, nullptr);
        sqlite3_step(statement);
        const int count = sqlite3_column_int(statement, 0);
        // Must come before the connection is closed: sqlite3_close refuses while a statement is
        // still alive, and the store would then stay open for the rest of the test.
        sqlite3_finalize(statement);
        return count;
    }

private:
    sqlite3* m_db = nullptr;
};

class StoreBackup : public ::testing::Test {
protected:
    QString data(const QString& name) const { return m_data.filePath(name); }
    QString archive() const { return m_out.filePath("save.bck"); }

    QTemporaryDir m_data;
    QTemporaryDir m_out;
    QTemporaryDir m_restore;
};

TEST_F(StoreBackup, OpenStoreWithUncheckpointedChangesIsArchivedWhole) {
    OpenStore store(data("chronodex.sqlite"));
    store.exec(
        "BEGIN; INSERT INTO Sample VALUES (1, 'Tremblay'); INSERT INTO Sample VALUES (2, 'Gagnon'); COMMIT;");
    // Proves the starting point: the two rows are in the log. If they had reached the main file
    // already, a plain copy of that file would pass and the test would show nothing.
    ASSERT_TRUE(QFileInfo(data("chronodex.sqlite-wal")).size() > 0);
    writeFile(data("punch.dat"), "\"1\",\"2\"\r\n");

    TBackupFile engine;
    engine.setSaveFileID(true);
    ASSERT_TRUE(engine.Backup({data("*.*")}, archive()));
    QStringList lines;
    QString title;
    ASSERT_TRUE(engine.ReadArchiveInfo(archive(), &lines, title));
    QStringList names;
    for (const QString& line : lines)
        names.append(QFileInfo(line.section('\t', 0, 0)).fileName());
    // The log and its shared-memory file lie in the same folder and match the pattern, yet neither
    // may be listed; the ordinary file punch.dat must be.
    EXPECT_EQ(names, (QStringList{"chronodex.sqlite", "punch.dat"}));

    ASSERT_TRUE(engine.Restore(archive(), m_restore.path()));
    OpenStore restored(m_restore.filePath("chronodex.sqlite"));
    // Both rows were only in the log when the backup ran, so a count of 2 means that the snapshot
    // took them in.
    EXPECT_EQ(restored.cards(), 2);
}

TEST_F(StoreBackup, RestoreRefusesAStoreThatIsOpenAndLeavesItIntact) {
    {
        OpenStore store(data("chronodex.sqlite"));
        store.exec("INSERT INTO Sample VALUES (1, 'Tremblay');");
    }
    TBackupFile engine;
    ASSERT_TRUE(engine.Backup({data("*.*")}, archive()));

    // The archived store has one row and this one gets two, so the count at the end tells which of
    // them is in the folder: 2 means untouched, 1 would mean replaced.
    OpenStore running(m_restore.filePath("chronodex.sqlite"));
    running.exec("INSERT INTO Sample VALUES (7, 'Roy'); INSERT INTO Sample VALUES (8, 'Côté');");
    QString reported;
    engine.setOnError([&](TBackupFile* sender, int, const QString& text) {
        reported = text + ": " + sender->ErrorDetail();
    });
    EXPECT_FALSE(engine.Restore(archive(), m_restore.path()));
    EXPECT_EQ(engine.ErrorCode(), TBackupFile::StoreInUse);
    EXPECT_TRUE(reported.contains(QStringLiteral("ouverte dans un autre programme"))) << qPrintable(reported);
    EXPECT_EQ(running.cards(), 2);
    EXPECT_EQ(QDir(m_restore.path()).entryList({".chronodex-restore-*"}, QDir::Files | QDir::Hidden).size(),
              0);
}

// The holder here is the sqlite3 shell, which knows nothing of this program's own ways of marking
// a store as open, so the engine has to notice it by SQLite's means.
TEST_F(StoreBackup, RestoreRefusesAStoreThatAnotherProcessHoldsOpen) {
    const QString sqlite = QStandardPaths::findExecutable("sqlite3");
    if (sqlite.isEmpty())
        GTEST_SKIP() << "the sqlite3 shell is not installed";
    {
        OpenStore store(data("chronodex.sqlite"));
        store.exec("INSERT INTO Sample VALUES (1, 'Tremblay');");
    }
    TBackupFile engine;
    ASSERT_TRUE(engine.Backup({data("*.*")}, archive()));
    { OpenStore other(m_restore.filePath("chronodex.sqlite")); }
    QProcess shell;
    shell.start(sqlite, {m_restore.filePath("chronodex.sqlite")});
    ASSERT_TRUE(shell.waitForStarted());
    // The shell may put off opening the file until its first statement. Waiting for the answer to
    // this query makes sure that it has really opened and read the store.
    shell.write("SELECT 'open', count(*) FROM Card;\n");
    ASSERT_TRUE(shell.waitForReadyRead(10000));
    engine.setOnError([](TBackupFile*, int, const QString&) {});
    EXPECT_FALSE(engine.Restore(archive(), m_restore.path()));
    EXPECT_EQ(engine.ErrorCode(), TBackupFile::StoreInUse);
    // The end of its input makes the shell quit and drop its connection; only then can the same
    // archive be restored by the same engine.
    shell.closeWriteChannel();
    ASSERT_TRUE(shell.waitForFinished(10000));
    EXPECT_TRUE(engine.Restore(archive(), m_restore.path()));
}

// The target already holds a store with two rows, the archive one with a single row, so a final
// count of 1 shows that the archived store took its place.
TEST_F(StoreBackup, RestoredStoreDropsTheOldWriteAheadLog) {
    {
        OpenStore store(data("chronodex.sqlite"));
        store.exec("INSERT INTO Sample VALUES (1, 'Tremblay');");
    }
    TBackupFile engine;
    ASSERT_TRUE(engine.Backup({data("*.*")}, archive()));
    {
        OpenStore old(m_restore.filePath("chronodex.sqlite"));
        old.exec("INSERT INTO Sample VALUES (5, 'Old'); INSERT INTO Sample VALUES (6, 'Older');");
    }
    ASSERT_TRUE(engine.Restore(archive(), m_restore.path()));
    // A log left from the old store would lie beside a database it does not belong to. This has to
    // be checked before the next line, since OpenStore switches to WAL mode and makes a new log
    // under the same name.
    EXPECT_FALSE(QFileInfo::exists(m_restore.filePath("chronodex.sqlite-wal")));
    OpenStore restored(m_restore.filePath("chronodex.sqlite"));
    EXPECT_EQ(restored.cards(), 1);
}

}  // namespace
