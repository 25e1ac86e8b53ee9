// The layout version of both kinds of store: an older store is upgraded once, through its
// steps, keeping its rows; a newer one is refused untouched; a failed upgrade leaves the store
// as it was.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <thread>

#include <sys/mount.h>
#include <unistd.h>

#include "db/database.h"
#include "db/postgresbackend.h"
#include "db/schemaversion.h"
#include "db/sqlitebackend.h"
#include "db/storeaddress.h"
#include "db/table.h"
#include "testpaths.h"
#include "teststore.h"

using namespace chronodex::db;

namespace {

// The user version of an embedded store file.
qint64 storedUserVersion(const QString& file) {
    sqlite3* raw = nullptr;
    EXPECT_EQ(sqlite3_open_v2(file.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(raw, "PRAGMA user_version", -1, &s, nullptr);
    const qint64 value = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : -1;
    sqlite3_finalize(s);
    sqlite3_close(raw);
    return value;
}

// A step that fails after the real ones, as a step whose statement the store refuses would.
DbError failingStep() {
    return {DbError::Code::StoreFailure, QStringLiteral("étape refusée")};
}

// A data folder holding a copy of the version 0 fixture: a store made by `chronodex-cli init`
// of the version before stores carried a version, with two cards loaded by `chronodex-cli
// load Card.DB` (branch 1: employee 7 card 70, employee 8 card 80), then made small with the
// sqlite3 shell: PRAGMA journal_mode=DELETE; PRAGMA page_size=512; VACUUM.
class EmbeddedUpgrade : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QFile::copy(CHRONODEX_TEST_DATA "/stores/version0.sqlite", storeFile()));
        ASSERT_TRUE(QFile::setPermissions(storeFile(), QFile::ReadOwner | QFile::WriteOwner));
    }
    QString storeFile() const { return QDir(dir.path()).filePath(Database::kStoreFileName); }
    QString backupFile() const { return SqliteBackend::upgradeBackupFile(storeFile(), 0); }

    // Runs SQL on a store file as another program would, and reads one number back.
    static qint64 query(const QString& file, const char* sql) {
        sqlite3* raw = nullptr;
        EXPECT_EQ(sqlite3_open(file.toUtf8().constData(), &raw), SQLITE_OK);
        sqlite3_stmt* s = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(raw, sql, -1, &s, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
        const qint64 value = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : -1;
        sqlite3_finalize(s);
        sqlite3_close(raw);
        return value;
    }
    static void exec(const QString& file, const char* sql) {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &raw), SQLITE_OK);
        char* message = nullptr;
        EXPECT_EQ(sqlite3_exec(raw, sql, nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
        sqlite3_free(message);
        sqlite3_close(raw);
    }
    // The store's rows, one count a table of version 0, in catalogue order.
    static QList<qint64> rowCounts(const QString& file) {
        QList<qint64> counts;
        for (const TableDef& t : Catalogue::tables())
            if (!t.dbase && t.sinceVersion == 0)
                counts.append(
                    query(file, ("SELECT count(*) FROM \"" + t.sqlName.toUtf8() + '"').constData()));
        return counts;
    }
    // How many of the tables that version 3 brought the store holds.
    static qint64 versionTwoTables(const QString& file) {
        return query(file,
                     "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN ('Cloture', "
                     "'Journal')");
    }
    qint64 indexColumns(const char* index) const {
        const QByteArray sql = QByteArray("SELECT count(*) FROM pragma_index_info('") + index + "')";
        return query(storeFile(), sql.constData());
    }
    // The layout of the version before the card number index held the rest of its order.
    void makeCardIndexOlder() {
        exec(storeFile(),
             "DROP INDEX \"Card$ixCardNumCar\"; CREATE INDEX \"Card$ixCardNumCar\" ON \"Card\" "
             "(\"Num_succ\", \"Num_car\")");
        ASSERT_EQ(indexColumns("Card$ixCardNumCar"), 2);
    }
    static QByteArray bytes(const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir;
};

TEST_F(EmbeddedUpgrade, AVersionZeroStoreIsUpgradedOnceKeepingItsRows) {
    const QList<qint64> before = rowCounts(storeFile());
    ASSERT_EQ(query(storeFile(), "PRAGMA user_version"), 0);
    makeCardIndexOlder();
    {
        Database db;
        ASSERT_FALSE(db.open(dir.path()));
        Table card(db, "Card.DB");
        ASSERT_FALSE(card.open());
        ASSERT_FALSE(card.setIndexName("ixCardNumCar"));
        ASSERT_TRUE(card.findKey({1, 80}));
        EXPECT_EQ(card.value("Num_emp").toInt(), 8);
    }
    EXPECT_EQ(query(storeFile(), "PRAGMA user_version"), kSchemaVersion);
    EXPECT_EQ(rowCounts(storeFile()), before);
    EXPECT_EQ(indexColumns("Card$ixCardNumCar"), 6);
    // Version 2's tables are made, empty, with their indexes.
    EXPECT_EQ(versionTwoTables(storeFile()), 2);
    EXPECT_EQ(query(storeFile(), "SELECT count(*) FROM \"Journal\""), 0);
    EXPECT_EQ(indexColumns("Journal$ixJournalDate"), 4);
    EXPECT_EQ(versionTwoTables(backupFile()), 0);
    // The copy taken first is the store as it was: a regular file of version 0, same rows.
    ASSERT_TRUE(QFileInfo(backupFile()).isFile());
    EXPECT_EQ(query(backupFile(), "PRAGMA user_version"), 0);
    EXPECT_EQ(rowCounts(backupFile()), before);

    // A store at the program's version is not inspected again: an index changed behind the
    // program's back stays as it is (the verification's business), and no copy is taken.
    ASSERT_TRUE(QFile::remove(backupFile()));
    makeCardIndexOlder();
    Database again;
    ASSERT_FALSE(again.open(dir.path()));
    EXPECT_EQ(indexColumns("Card$ixCardNumCar"), 2);
    EXPECT_FALSE(QFileInfo::exists(backupFile()));
}

// An older system record keeps its values and gains a blank longest day, in a table laid out as a
// new store's is (the verification finds nothing to rebuild).
TEST_F(EmbeddedUpgrade, TheSystemRecordGainsABlankLongestDay) {
    ASSERT_EQ(query(storeFile(), "SELECT count(*) FROM pragma_table_info('System') WHERE name = 'Hrs_max'"),
              0);
    exec(storeFile(),
         "INSERT INTO \"System\" (\"Lang_id\", \"Date_format\", \"Date\", \"Date0\", \"Date1\", \"Date2\", "
         "\"Imp_date\", \"Date_comp\", \"Type_rap\", \"Num_succ\", \"Model\", \"Sys_counter\", "
         "\"Count_import\", "
         "\"Count_punch\", \"Ok\", \"Num_car1\", \"Num_car2\", \"Num_emp1\", \"Num_emp2\", \"Num_dep1\", "
         "\"Num_dep2\", \"Version\") VALUES ('FR', 'j-m-a', 2461000, 2461000, 2461000, 2461000, 2461000, "
         "2461000, "
         "'', 1, 'JOUR', 1, 1, 1, 0, 1, 9, 1, 9, 1, 9, '')");
    const qint64 records = query(storeFile(), "SELECT count(*) FROM \"System\"");
    ASSERT_GT(records, 0);
    const qint64 language = query(storeFile(), "SELECT count(*) FROM \"System\" WHERE \"Lang_id\" <> ''");
    Database db;
    ASSERT_FALSE(db.open(dir.path()));
    Table system(db, "System.db");
    ASSERT_FALSE(system.open());
    ASSERT_FALSE(system.first());
    EXPECT_TRUE(system.value("Hrs_max").isBlank());
    EXPECT_EQ(system.value("Model").toText(), "JOUR");
    EXPECT_EQ(system.value("Num_emp2").toInt(), 9);
    TableCheck check;
    ASSERT_FALSE(db.checkTableStorage(system.def(), 0, &check));
    EXPECT_EQ(check.status, TableCheck::Status::Good) << check.findings.join('\n').toStdString();
    EXPECT_EQ(query(storeFile(), "SELECT count(*) FROM \"System\""), records);
    EXPECT_EQ(query(storeFile(), "SELECT count(*) FROM \"System\" WHERE \"Lang_id\" <> ''"), language);
}

// A new store, and the copy that a backup takes of a server store, start at the program's version.
TEST_F(EmbeddedUpgrade, ANewStoreIsMadeAtTheProgramsVersion) {
    const QString folder = QDir(dir.path()).filePath("new");
    ASSERT_FALSE(Database::createDataFolder(folder));
    EXPECT_EQ(query(Database::storeFile(folder), "PRAGMA user_version"), kSchemaVersion);
}

// Every way of opening refuses a store that a newer program upgraded, and writes nothing in it;
// so does the check of a restored store.
TEST_F(EmbeddedUpgrade, ANewerStoreIsRefusedAndLeftAsItWas) {
    exec(storeFile(), "PRAGMA user_version = 99");
    const QByteArray before = bytes(storeFile());
    const QString folder = dir.path();
    const std::pair<const char*, std::function<DbError()>> opens[] = {
        {"open", [&] { return Database().open(folder); }},
        {"openForMaintenance", [&] { return Database().openForMaintenance(folder); }},
        {"createDataFolder", [&] { return Database::createDataFolder(folder); }},
        // A restore: the newer store is not to take another store's place.
        {"checkReplacement",
         [&] { return SqliteBackend::checkReplacement(storeFile(), QDir(folder).filePath("other.sqlite")); }},
    };
    for (const auto& [name, open] : opens) {
        const DbError e = open();
        ASSERT_TRUE(e) << name;
        EXPECT_TRUE(e.message.contains(storeFile())) << name << ": " << e.message.toStdString();
        EXPECT_TRUE(e.message.contains(QStringLiteral("version 99"))) << e.message.toStdString();
        EXPECT_TRUE(e.message.contains(QStringLiteral("version %1").arg(kSchemaVersion)))
            << e.message.toStdString();
        EXPECT_TRUE(bytes(storeFile()) == before) << name;
        EXPECT_FALSE(QFileInfo::exists(backupFile())) << name;
    }
}

TEST_F(EmbeddedUpgrade, AFailedStepLeavesTheStoreAsItWas) {
    makeCardIndexOlder();
    const QList<qint64> before = rowCounts(storeFile());
    {
        SqliteBackend store;
        ASSERT_FALSE(store.open(storeFile(), false));
        SchemaSteps steps = store.schemaSteps();
        steps.append(failingStep);
        const DbError e = store.upgradeSchema(steps);
        ASSERT_TRUE(e);
        EXPECT_TRUE(e.message.contains(QStringLiteral("étape refusée"))) << e.message.toStdString();
    }
    // The first step's new index is undone with the version.
    EXPECT_EQ(query(storeFile(), "PRAGMA user_version"), 0);
    EXPECT_EQ(indexColumns("Card$ixCardNumCar"), 2);
    EXPECT_EQ(rowCounts(storeFile()), before);
    EXPECT_EQ(rowCounts(backupFile()), before);
    EXPECT_EQ(versionTwoTables(storeFile()), 0);
}

// A copy that cannot be made, as a regular file beside the store, means no upgrade at all; what
// holds its name stays.
TEST_F(EmbeddedUpgrade, NoCopyNoUpgrade) {
    const std::pair<const char*, std::function<bool(const QString&)>> takenBy[] = {
        {"a folder", [](const QString& name) { return QDir().mkdir(name); }},
        {"a link to a device", [](const QString& name) { return QFile::link("/dev/null", name); }},
    };
    for (const auto& [what, take] : takenBy) {
        ASSERT_TRUE(take(backupFile())) << what;
        const QFileInfo before(backupFile());
        Database db;
        const DbError e = db.open(dir.path());
        ASSERT_TRUE(e) << what;
        EXPECT_TRUE(e.message.contains(storeFile())) << e.message.toStdString();
        EXPECT_TRUE(e.message.contains(QStringLiteral("copie de sécurité"))) << e.message.toStdString();
        EXPECT_EQ(query(storeFile(), "PRAGMA user_version"), 0) << what;
        const QFileInfo after(backupFile());
        EXPECT_EQ(after.isDir(), before.isDir()) << what;
        EXPECT_EQ(after.isSymLink(), before.isSymLink()) << what;
        EXPECT_EQ(
            QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::System | QDir::NoDotAndDotDot).size(),
            3)
            << what;  // the store, its lock file and what holds the copy's name: no temporary file
        ASSERT_TRUE(QDir().rmdir(backupFile()) || QFile::remove(backupFile())) << what;
    }
}

// Two programs opening the old store at once: one upgrades, the other finds it upgraded. Had
// both upgraded, the second copy would be of the upgraded store.
TEST_F(EmbeddedUpgrade, TwoOpensAtOnceUpgradeOnce) {
    DbError first, second;
    std::thread other([&] { first = Database().open(dir.path()); });
    second = Database().open(dir.path());
    other.join();
    EXPECT_FALSE(first) << first.message.toStdString();
    EXPECT_FALSE(second) << second.message.toStdString();
    EXPECT_EQ(query(storeFile(), "PRAGMA user_version"), kSchemaVersion);
    EXPECT_EQ(query(backupFile(), "PRAGMA user_version"), 0);
}

// The version 0 fixture in a folder that cannot be written (as root only a read-only file
// system says so): it cannot be upgraded, and is read as it stands.
class ReadOnlyUpgrade : public EmbeddedUpgrade {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        if (::geteuid() == 0) {
            if (::mount("tmpfs", QFile::encodeName(dir.path()).constData(), "tmpfs", 0, "size=4m") != 0)
                GTEST_SKIP() << "cannot mount a file system to make read-only";
            mounted = true;
        }
        EmbeddedUpgrade::SetUp();
    }
    void makeReadOnly() {
        if (mounted)
            ASSERT_EQ(::mount("tmpfs", QFile::encodeName(dir.path()).constData(), "tmpfs",
                              MS_REMOUNT | MS_RDONLY, "size=4m"),
                      0);
        else
            ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    }
    void TearDown() override {
        if (mounted)
            ::umount2(QFile::encodeName(dir.path()).constData(), MNT_DETACH);
        else
            QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    bool mounted = false;
};

TEST_F(ReadOnlyUpgrade, AnOlderStoreIsReadAsItStands) {
    makeCardIndexOlder();
    makeReadOnly();
    Database db;
    ASSERT_FALSE(db.open(dir.path()));
    EXPECT_TRUE(db.isReadOnly());
    Table card(db, "Card.DB");
    ASSERT_FALSE(card.open());
    ASSERT_FALSE(card.setIndexName("ixCardNumCar"));
    ASSERT_TRUE(card.findKey({1, 80}));
    EXPECT_EQ(card.value("Num_emp").toInt(), 8);
    ASSERT_FALSE(card.first());
    EXPECT_EQ(card.value("Num_car").toInt(), 70);
    db.close();
    EXPECT_EQ(query(storeFile(), "PRAGMA user_version"), 0);
    EXPECT_EQ(indexColumns("Card$ixCardNumCar"), 2);
    EXPECT_FALSE(QFileInfo::exists(backupFile()));
}

TEST_F(ReadOnlyUpgrade, ANewerStoreIsRefused) {
    exec(storeFile(), "PRAGMA user_version = 99");
    makeReadOnly();
    Database db;
    const DbError e = db.open(dir.path());
    ASSERT_TRUE(e);
    EXPECT_TRUE(e.message.contains(QStringLiteral("version 99"))) << e.message.toStdString();
}

// The server store of the version before stores carried a version: no version table, and
// tables without the change trigger, as the versions before the change mark made it.
class ServerUpgrade : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        server = std::make_unique<TestStore>(StoreKind::Server, dir.path());
        if (!server->skipReason().isEmpty())
            GTEST_SKIP() << server->skipReason().toStdString();
        ASSERT_FALSE(Database::createDataFolder(server->location()));
        {
            Database db;
            ASSERT_FALSE(db.open(server->location()));
            Table card(db, "Card.DB");
            ASSERT_FALSE(card.open());
            ASSERT_FALSE(card.append());
            ASSERT_FALSE(card.setValue("Num_succ", 1));
            ASSERT_FALSE(card.setValue("Num_emp", 7));
            ASSERT_FALSE(card.setValue("Num_car", 70));
            ASSERT_FALSE(card.post());
        }
        ASSERT_EQ(
            server->runOnServerDatabase(
                "DO $$DECLARE t regclass; BEGIN FOR t IN SELECT tgrelid::regclass FROM pg_trigger WHERE "
                "tgname = 'chronodex_changed' LOOP EXECUTE format('DROP TRIGGER chronodex_changed ON "
                "%s', t); END LOOP; END$$; DROP FUNCTION chronodex_changed(); DROP TABLE chronodex_schema; "
                "DROP TABLE \"Cloture\"; DROP TABLE \"Journal\""),
            QString());
    }
    // How many tables have the change trigger, checked on the server: empty when `count` do.
    QString triggersAre(int count) const {
        return server->runOnServerDatabase(
            "DO $$BEGIN IF (SELECT count(*) FROM pg_trigger WHERE tgname = 'chronodex_changed') <> " +
            QByteArray::number(count) + " THEN RAISE EXCEPTION 'other count of triggers'; END IF; END$$");
    }
    int version() const {
        StoreAddress address;
        EXPECT_FALSE(StoreAddress::parse(server->location(), &address));
        PostgresBackend store;
        EXPECT_FALSE(store.open(address));
        int out = -1;
        EXPECT_FALSE(store.schemaVersion(&out));
        return out;
    }
    static int storedTables() {
        int n = 0;
        for (const TableDef& t : Catalogue::tables())
            n += t.dbase ? 0 : 1;
        return n;
    }

    QTemporaryDir dir;
    std::unique_ptr<TestStore> server;
};

TEST_F(ServerUpgrade, AVersionZeroStoreIsUpgradedOnceKeepingItsRows) {
    ASSERT_EQ(version(), 0);
    {
        Database db;
        ASSERT_FALSE(db.open(server->location()));
        EXPECT_TRUE(db.backend().changeMark());
        Table card(db, "Card.DB");
        ASSERT_FALSE(card.open());
        ASSERT_FALSE(card.setIndexName("ixCardNumCar"));
        ASSERT_TRUE(card.findKey({1, 70}));
        EXPECT_EQ(card.value("Num_emp").toInt(), 7);
        EXPECT_EQ(card.recordCount(), 1);
    }
    EXPECT_EQ(version(), kSchemaVersion);
    EXPECT_EQ(triggersAre(storedTables()), QString());
    {
        // Version 2's tables are made, empty, and take rows.
        Database db;
        ASSERT_FALSE(db.open(server->location()));
        for (const char* name : {"Cloture.DB", "Journal.DB"}) {
            ASSERT_FALSE(db.checkTable(QString::fromLatin1(name))) << name;
            Table t(db, QString::fromLatin1(name));
            ASSERT_FALSE(t.open());
            EXPECT_EQ(t.recordCount(), 0);
        }
    }
    {
        Database db;
        ASSERT_FALSE(db.open(server->location()));
        const QString snapshot = dir.filePath("snapshot.sqlite");
        ASSERT_FALSE(db.snapshotStore(snapshot));
        EXPECT_EQ(storedUserVersion(snapshot), kSchemaVersion);
    }
    // Not inspected again: a trigger dropped behind the program's back stays dropped.
    ASSERT_EQ(server->runOnServerDatabase("DROP TRIGGER chronodex_changed ON \"Card\""), QString());
    Database again;
    ASSERT_FALSE(again.open(server->location()));
    EXPECT_EQ(triggersAre(storedTables() - 1), QString());
}

TEST_F(ServerUpgrade, TheSystemRecordGainsABlankLongestDay) {
    ASSERT_EQ(server->runOnServerDatabase("ALTER TABLE \"System\" DROP COLUMN \"Hrs_max\""), QString());
    Database db;
    ASSERT_FALSE(db.open(server->location()));
    Table system(db, "System.db");
    ASSERT_FALSE(system.open());
    ASSERT_FALSE(system.append());
    ASSERT_FALSE(system.setValue("Lang_id", "FR"));
    ASSERT_FALSE(system.post());
    ASSERT_FALSE(system.first());
    EXPECT_TRUE(system.value("Hrs_max").isBlank());
    TableCheck check;
    ASSERT_FALSE(db.checkTableStorage(system.def(), 0, &check));
    EXPECT_EQ(check.status, TableCheck::Status::Good) << check.findings.join('\n').toStdString();
}

TEST_F(ServerUpgrade, ANewerStoreIsRefusedAndLeftAsItWas) {
    ASSERT_EQ(server->runOnServerDatabase("CREATE TABLE chronodex_schema (version integer NOT NULL); "
                                          "INSERT INTO chronodex_schema VALUES (99)"),
              QString());
    for (bool maintenance : {false, true}) {
        Database db;
        const DbError e =
            maintenance ? db.openForMaintenance(server->location()) : db.open(server->location());
        ASSERT_TRUE(e);
        EXPECT_TRUE(e.message.contains(QStringLiteral("version 99"))) << e.message.toStdString();
        EXPECT_TRUE(e.message.contains(QStringLiteral("version %1").arg(kSchemaVersion)))
            << e.message.toStdString();
        EXPECT_EQ(version(), 99);
        EXPECT_EQ(triggersAre(0), QString());
    }
}

TEST_F(ServerUpgrade, AFailedStepLeavesTheStoreAsItWas) {
    {
        StoreAddress address;
        ASSERT_FALSE(StoreAddress::parse(server->location(), &address));
        PostgresBackend store;
        ASSERT_FALSE(store.open(address));
        SchemaSteps steps = store.schemaSteps();
        steps.append(failingStep);
        const DbError e = store.upgradeSchema(steps);
        ASSERT_TRUE(e);
        EXPECT_TRUE(e.message.contains(QStringLiteral("étape refusée"))) << e.message.toStdString();
    }
    EXPECT_EQ(version(), 0);
    EXPECT_EQ(triggersAre(0), QString());
    // Nor was the journal made: the server refuses to read a table it lacks.
    EXPECT_FALSE(server->runOnServerDatabase("SELECT 1 FROM \"Journal\"").isEmpty());
}

TEST_F(ServerUpgrade, TwoOpensAtOnceBothEndAtTheProgramsVersion) {
    DbError first, second;
    std::thread other([&] { first = Database().open(server->location()); });
    second = Database().open(server->location());
    other.join();
    EXPECT_FALSE(first) << first.message.toStdString();
    EXPECT_FALSE(second) << second.message.toStdString();
    EXPECT_EQ(version(), kSchemaVersion);
    EXPECT_EQ(triggersAre(storedTables()), QString());
}

}  // namespace
