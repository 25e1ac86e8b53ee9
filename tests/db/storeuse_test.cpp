// Who has a store open, and a store that can only be read: the lock every connection holds,
// the claim a restore takes, and a data folder that cannot be written.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/mount.h>
#include <unistd.h>
#include <atomic>
#include <thread>

#include "db/database.h"
#include "db/table.h"
#include "tempdatafolder.h"

using namespace chronodex::db;

namespace {

using StoreUse = TempDataFolder;

TEST_P(StoreUse, AnOpenConnectionCountsAsUseBeforeItReadsAnything) {
    EXPECT_TRUE(Database::storeInUse(dataFolder()));
    std::unique_ptr<StoreClaim> claim;
    EXPECT_EQ(Database::claimStore(dataFolder(), &claim).code, DbError::Code::StoreInUse);
    EXPECT_FALSE(claim);
    db.close();
    EXPECT_FALSE(Database::storeInUse(dataFolder()));
    EXPECT_FALSE(Database::claimStore(dataFolder(), &claim));
    EXPECT_TRUE(claim);
}

// A program that opens the store while a restore replaces it waits, then sees the new store.
TEST_P(StoreUse, OpeningWaitsForTheClaimAndFindsTheReplacedStore) {
    {
        Table system(db, "System.db");
        ASSERT_FALSE(system.open());
        ASSERT_FALSE(system.edit());
        ASSERT_FALSE(system.setValue("Count_import", 41));
        ASSERT_FALSE(system.post());
    }
    const QString copy = QDir(dataFolder()).filePath("copy.sqlite");
    ASSERT_FALSE(db.snapshotStore(copy));
    {
        Table system(db, "System.db");
        ASSERT_FALSE(system.open());
        ASSERT_FALSE(system.edit());
        ASSERT_FALSE(system.setValue("Count_import", 99));
        ASSERT_FALSE(system.post());
    }
    db.close();

    std::unique_ptr<StoreClaim> claim;
    ASSERT_FALSE(Database::claimStore(dataFolder(), &claim));
    std::atomic<bool> opening = false;
    std::atomic<int> seen = -1;
    std::thread late([&] {
        opening = true;
        Database other;
        if (other.open(dataFolder()))
            return;
        Table system(other, "System.db");
        if (!system.open())
            seen = system.value("Count_import").toInt();
    });
    // The replacement must come after the other connection began to open, however slowly its
    // thread starts; it then has a moment in which it must not get through.
    while (!opening)
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(seen, -1);
    EXPECT_FALSE(claim->replaceWith(copy));  // not ASSERT: the thread is joined in any case
    claim.reset();
    late.join();
    EXPECT_EQ(seen, 41);
}

// A folder that cannot be written: as root only a read-only file system says so.
class ReadOnlyFolder : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        if (::geteuid() == 0) {
            if (::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0, "size=4m") != 0)
                GTEST_SKIP() << "cannot mount a file system to make read-only";
            m_mounted = true;
        }
        ASSERT_FALSE(Database::createDataFolder(m_dir.path()));
        {
            Database db;
            ASSERT_FALSE(db.open(m_dir.path()));
            Table system(db, "System.db");
            ASSERT_FALSE(system.open());
            ASSERT_FALSE(system.edit());
            ASSERT_FALSE(system.setValue("Count_import", 7));
            ASSERT_FALSE(system.post());
        }
        if (m_mounted)
            ASSERT_EQ(::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs",
                              MS_REMOUNT | MS_RDONLY, "size=4m"),
                      0);
        else
            ASSERT_TRUE(QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    }
    void TearDown() override {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
        else
            QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QTemporaryDir m_dir;
    bool m_mounted = false;
};

TEST_F(ReadOnlyFolder, IsOpenedForReadingAndRefusesWritesInWords) {
    Database db;
    ASSERT_FALSE(db.open(m_dir.path()));
    EXPECT_TRUE(db.isReadOnly());
    Table system(db, "System.db");
    ASSERT_FALSE(system.open());
    EXPECT_EQ(system.value("Count_import").toInt(), 7);

    ASSERT_FALSE(system.edit());
    ASSERT_FALSE(system.setValue("Count_import", 8));
    const DbError e = system.post();
    EXPECT_EQ(e.code, DbError::Code::ReadOnly);
    EXPECT_TRUE(e.message.contains(
        "est ouverte en lecture seule, car son dossier ou son fichier ne peut pas être modifié"))
        << qPrintable(e.message);
    system.cancel();

    Transaction tx(db);
    EXPECT_EQ(tx.beginError().code, DbError::Code::ReadOnly);

    // A backup copy of it can still be taken.
    QTemporaryDir out;
    EXPECT_FALSE(db.snapshotStore(out.filePath("copy.sqlite")));
    EXPECT_GT(QFileInfo(out.filePath("copy.sqlite")).size(), 0);
}

}  // namespace

// The use of a store file by programs is the embedded store's own matter: a server keeps count
// of its connections itself.
INSTANTIATE_TEST_SUITE_P(Embedded, StoreUse, ::testing::Values(StoreKind::Embedded),
                         [](const ::testing::TestParamInfo<StoreKind>& info) {
                             return storeKindName(info.param);
                         });
