// A store restored from an archive takes the working store's place only when it is a sound
// store of ours, and reaches every connection that another program has open on the store.
#include "archivetestsupport.h"

#include "backup/dosdatetime.h"
#include "backup/tbackupfile.h"
#include "db/database.h"
#include "tables/journal.h"
#include "teststore.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <sqlite3.h>

#include <functional>

#include "testpaths.h"

using namespace chronodex::backup;
using namespace ArchiveTest;
using chronodex::db::Database;

namespace {

// These tests build archives around sound and unsound store files, restore them over a working
// store, into an empty folder or onto a server, and check which store is there afterwards. An
// extra table named Sample serves as the marker: its row count tells the archived store from the
// one that was in place. An unsound entry must leave the target as it was, while a sound one must
// also be seen by connections opened before the restore.
void execOn(const QString& storeFile, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(storeFile.toUtf8().constData(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// The rows of a table of the test's own beside the catalogue's, read through a new connection.
int samples(const QString& storeFile) {
    sqlite3* db = nullptr;
    sqlite3_stmt* statement = nullptr;
    // Stays -1 when the file cannot be opened or has no such table, which cannot be mistaken for a
    // store with no rows.
    int count = -1;
    if (sqlite3_open_v2(storeFile.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT count(*) FROM Sample", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        count = sqlite3_column_int(statement, 0);
    // Both calls accept null, so this cleanup also fits when opening or preparing failed. The
    // statement goes first, because SQLite refuses to close a connection that still has one.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return count;
}

// A data folder's store with `rows` rows in the test's own table.
void makeStore(const QString& folder, int rows) {
    ASSERT_FALSE(Database::createDataFolder(folder));
    const QString file = Database::storeFile(folder);
    execOn(file, "CREATE TABLE IF NOT EXISTS Sample(Id INTEGER PRIMARY KEY)");
    // Rows are added to those already there, and each insert is committed through its own
    // connection, which is closed again before the next.
    for (int i = 0; i < rows; ++i)
        execOn(file, "INSERT INTO Sample DEFAULT VALUES");
}

// Returns the file of a fresh one-row store after change has altered it. The folder is gone on
// return, so the bytes are what is left of it.
QByteArray storeBytes(const std::function<void(const QString& file)>& change) {
    QTemporaryDir folder;
    makeStore(folder.path(), 1);
    const QString file = Database::storeFile(folder.path());
    change(file);
    // Leaves write-ahead logging if the store uses it, so the main file holds the whole content
    // and its bytes can stand alone in an archive.
    execOn(file, "PRAGMA journal_mode=DELETE");
    return readAll(file);
}

QStringList restoreLeftovers(const QString& folder) {
    // The names begin with a dot, so without the Hidden flag the list would be empty even when
    // copies were left.
    return QDir(folder).entryList({".chronodex-restore-*"}, QDir::Files | QDir::Hidden);
}

// Writes the archive by hand, so that it can hold a store entry of any content, sound or not.
void saveStoreArchive(const QString& archive, const QByteArray& store) {
    RawArchive raw;
    raw.header("", int(store.size()), 1)
        .entry("/data/chronodex.sqlite", DosDateTime::pack(fixedDate()))
        .segment();
    // Cuts the store into blocks of at most 16384 bytes: 40960 bytes give two full blocks and one
    // of 8192. An empty store gives no block, just the zero that follows.
    for (qsizetype at = 0; at < store.size(); at += 16384)
        raw.stored(store.mid(at, 16384));
    raw.i32(0).end().save(archive);
}

// ------------------------------------------------------------------ store entries that are no store

struct UnsoundCase {
    // The bytes come from a function, so the temporary stores are built when a test runs and not
    // while the static table is being set up.
    const char* name;
    std::function<QByteArray()> bytes;
};

enum class Target { DataFolder, NewFolder, Server };

void PrintTo(const std::tuple<UnsoundCase, Target>& c, std::ostream* os) {
    *os << std::get<0>(c).name;
}

const UnsoundCase kUnsound[] = {
    {"AFewBytes", [] { return QByteArray("SQLite?"); }},
    {"EmptyFile", [] { return QByteArray(); }},
    {"AnotherProgramsDatabase",
     [] {
         QTemporaryDir folder;
         const QString file = folder.filePath("other.sqlite");
         // A valid SQLite file, so it can be refused only for what it contains, not for being
         // unreadable.
         execOn(file, "CREATE TABLE t(x); INSERT INTO t VALUES (1)");
         return readAll(file);
     }},
    {"StoreWithoutATable",
     [] { return storeBytes([](const QString& file) { execOn(file, "DROP TABLE Card"); }); }},
    {"StoreWithoutAColumn",
     [] {
         // The table is still there, so a check that looked at table names alone would let this
         // one pass.
         return storeBytes([](const QString& file) { execOn(file, "ALTER TABLE Card DROP COLUMN Prenom"); });
     }},
    {"DamagedPages",
     [] {
         QByteArray bytes = storeBytes([](const QString&) {});
         // Overwriting starts at byte 8192, so the SQLite header at the start of the file stays
         // intact and a look at the header alone would find nothing wrong.
         for (qsizetype at = 2 * 4096; at < bytes.size(); ++at)
             bytes[at] = char(0x5a);
         return bytes;
     }},
};

// The archive and the folder restored into are kept apart, so the checks on the restored folder
// see just what the restore did there.
class UnsoundStoreEntry : public ::testing::TestWithParam<std::tuple<UnsoundCase, Target>> {
protected:
    QString archive() const { return m_out.filePath("save.bck"); }
    QTemporaryDir m_out;
    QTemporaryDir m_restore;
};

TEST_P(UnsoundStoreEntry, IsRefusedAndTheWorkingStoreKept) {
    const auto& [c, target] = GetParam();
    saveStoreArchive(archive(), c.bytes());

    // A restore onto a server goes through the command-line program, so the outcome is read from
    // its exit status and error text instead of from the engine.
    if (target == Target::Server) {
        TestStore server(StoreKind::Server, m_out.path());
        if (!server.skipReason().isEmpty())
            GTEST_SKIP() << qPrintable(server.skipReason());
        QProcess cli;
        cli.start(QStringLiteral(CHRONODEX_BINARY_DIR "/programs/cli/chronodex-cli"),
                  {"backup", "restore", archive(), "--store", server.location()});
        ASSERT_TRUE(cli.waitForFinished(60000));
        const QString err = QString::fromUtf8(cli.readAllStandardError());
        EXPECT_EQ(cli.exitCode(), 1) << qPrintable(err);
        EXPECT_TRUE(err.contains("n'est pas utilisable")) << qPrintable(err);
        EXPECT_FALSE(err.contains("Every table restored"));
        // Nothing was copied into the database.
        EXPECT_EQ(server.runOnServerDatabase(
                      "DO $$ BEGIN IF EXISTS (SELECT 1 FROM information_schema.tables WHERE table_schema = "
                      "'public') THEN RAISE EXCEPTION 'tables were written'; END IF; END $$;"),
                  QString());
        return;
    }

    // For a new folder nothing is created, so the restore meets an empty directory, and the bytes
    // read below are not used for that case.
    if (target == Target::DataFolder)
        makeStore(m_restore.path(), 3);
    const QString store = Database::storeFile(m_restore.path());
    const QByteArray before = readAll(store);
    TBackupFile engine;
    QString reported;
    // ErrorDetail is read inside the handler and joined to the text, so the check below covers the
    // whole of what a user would be told.
    engine.setOnError([&](TBackupFile* sender, int, const QString& text) {
        reported = text + ": " + sender->ErrorDetail();
    });
    EXPECT_FALSE(engine.Restore(archive(), m_restore.path()));
    EXPECT_EQ(engine.ErrorCode(), TBackupFile::DamagedStore);
    EXPECT_EQ(engine.FilesProcessed(), 0);
    EXPECT_TRUE(reported.contains("n'est pas utilisable") && reported.contains(store + " est conservée"))
        << qPrintable(reported);
    EXPECT_TRUE(restoreLeftovers(m_restore.path()).isEmpty());
    if (target == Target::NewFolder) {
        // With no store there before, a refused entry must not leave one behind.
        EXPECT_FALSE(QFileInfo::exists(store));
        return;
    }
    // The bytes are compared before the store is opened again, so a difference can come only from
    // the restore and not from the checks that follow.
    EXPECT_EQ(readAll(store), before);
    Database db;
    EXPECT_FALSE(db.open(m_restore.path()));
    EXPECT_EQ(samples(store), 3);
}

// Six kinds of entry and three targets make 18 tests, with names such as EmptyFileIntoANewFolder.
INSTANTIATE_TEST_SUITE_P(Entries, UnsoundStoreEntry,
                         ::testing::Combine(::testing::ValuesIn(kUnsound),
                                            ::testing::Values(Target::DataFolder, Target::NewFolder,
                                                              Target::Server)),
                         [](const auto& info) {
                             const Target target = std::get<1>(info.param);
                             return std::string(std::get<0>(info.param).name) +
                                    (target == Target::DataFolder  ? "IntoADataFolder"
                                     : target == Target::NewFolder ? "IntoANewFolder"
                                                                   : "OntoAServer");
                         });

// ------------------------------------------------------------------ the store in place

class StoreInPlace : public ::testing::Test {
protected:
    // The archived store has 1 row and the one in place has 5, so a count of 1 after a restore
    // proves that the archived one is being read.
    void SetUp() override {
        makeStore(m_data.path(), 1);
        QFile archived(Database::storeFile(m_data.path()));
        // Qt sets the time of an open file, and the backup must come after it, since the archive
        // takes the date from the file.
        ASSERT_TRUE(archived.open(QIODevice::ReadWrite) &&
                    archived.setFileTime(fixedDate(), QFileDevice::FileModificationTime));
        archived.close();
        TBackupFile engine;
        ASSERT_TRUE(engine.Backup({m_data.filePath("*.*")}, archive()));
        // Rows written after the backup, which the restore takes back.
        makeStore(m_restore.path(), 5);
    }
    QString archive() const { return m_out.filePath("save.bck"); }
    QString store() const { return Database::storeFile(m_restore.path()); }

    QTemporaryDir m_data;
    QTemporaryDir m_out;
    QTemporaryDir m_restore;
};

// Whether a process has a file open, from its descriptors.
bool holdsOpen(qint64 pid, const QString& file) {
    // Relies on Linux's /proc, where each descriptor is a link to the open file. The path must be
    // absolute and spelled as the kernel reports it; a path through a symbolic link would never
    // match.
    QDirIterator fds(QStringLiteral("/proc/%1/fd").arg(pid), QDir::System | QDir::Files);
    while (fds.hasNext())
        if (QFileInfo(fds.next()).symLinkTarget() == file)
            return true;
    return false;
}

TEST_F(StoreInPlace, AShellThatHasNotReadYetSeesTheRestoredTables) {
    const QString sqlite = QStandardPaths::findExecutable("sqlite3");
    if (sqlite.isEmpty())
        GTEST_SKIP() << "the sqlite3 shell is not installed";
    QProcess shell;
    shell.start(sqlite, {"-batch", store()});
    ASSERT_TRUE(shell.waitForStarted());
    // The shell opens an existing store as it starts, before it is asked anything.
    while (!holdsOpen(shell.processId(), store()))
        ASSERT_EQ(shell.state(), QProcess::Running);

    TBackupFile engine;
    QString reported;
    engine.setOnError([&](TBackupFile* sender, int, const QString& text) {
        reported = text + ": " + sender->ErrorDetail();
    });
    EXPECT_TRUE(engine.Restore(archive(), m_restore.path())) << qPrintable(reported);

    // This is the first query on a connection opened before the restore, so it must give 1 row and
    // not the 5 that were there when the shell started.
    shell.write("SELECT 'rows', count(*) FROM Sample;\n");
    // End of input makes the shell finish, which the wait below depends on.
    shell.closeWriteChannel();
    ASSERT_TRUE(shell.waitForFinished(20000));
    EXPECT_EQ(shell.readAllStandardOutput().trimmed(), QByteArray("rows|1"))
        << shell.readAllStandardError().toStdString();
    EXPECT_EQ(samples(store()), 1);
    Database db;
    EXPECT_FALSE(db.open(m_restore.path()));
}

TEST_F(StoreInPlace, AConnectionOfAnotherKindSeesTheRestoredTablesAtItsNextRead) {
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(store().toUtf8().constData(), &other), SQLITE_OK);
    TBackupFile engine;
    EXPECT_TRUE(engine.Restore(archive(), m_restore.path()));
    // The store takes the archived date, as any restored file.
    EXPECT_EQ(DosDateTime::pack(QFileInfo(store()).lastModified()), DosDateTime::pack(fixedDate()));
    sqlite3_stmt* statement = nullptr;
    // The connection was opened before the restore and is not reopened, so the count below must
    // come from the tables now in place.
    ASSERT_EQ(sqlite3_prepare_v2(other, "SELECT count(*) FROM Sample", -1, &statement, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(statement, 0), 1);
    sqlite3_finalize(statement);
    sqlite3_close(other);
    EXPECT_TRUE(restoreLeftovers(m_restore.path()).isEmpty());
    // The restore's entry follows the backup's journal in the restored store.
    Database db;
    ASSERT_FALSE(db.open(m_restore.path()));
    QList<chronodex::tables::JournalEntry> entries;
    ASSERT_FALSE(chronodex::tables::Journal::read(db, {}, &entries));
    // There is one entry because the rows were put in with plain SQL, which writes no journal, and
    // the journal of the replaced store went with it.
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].operation, chronodex::tables::JournalOperation::Restore);
    EXPECT_EQ(entries[0].count, engine.FilesProcessed());
    // The journal keeps at most 120 characters of the archive's path, so the expected value is cut
    // the same way in case the temporary folder's path is long.
    EXPECT_EQ(entries[0].reason, QFileInfo(archive()).absoluteFilePath().left(120));
}

// The reverse of the unsound entries: here the archive is good and the file in place is not. An
// unreadable working store must not stop the restore that would repair it.
TEST_F(StoreInPlace, AWorkingStoreThatIsNoLongerADatabaseIsReplaced) {
    writeFile(store(), "damaged beyond reading");
    TBackupFile engine;
    EXPECT_TRUE(engine.Restore(archive(), m_restore.path()));
    EXPECT_EQ(samples(store()), 1);
    EXPECT_TRUE(restoreLeftovers(m_restore.path()).isEmpty());
}

}  // namespace
