// A data folder on a disk that fills while rows are written: the error says what was being done
// (writing, saving the changes) and that the disk is full, never that the store was being opened.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <sys/mount.h>
#include <unistd.h>

#include "db/database.h"
#include "db/table.h"

using namespace chronodex::db;

namespace {

class FullStoreDisk : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        if (::geteuid() != 0 ||
            ::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0, "size=4m") != 0)
            GTEST_SKIP() << "cannot mount a small file system here (needs root)";
        m_mounted = true;
        ASSERT_FALSE(Database::createDataFolder(m_dir.path()));
    }
    void TearDown() override {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }

    QTemporaryDir m_dir;
    bool m_mounted = false;
};

TEST_F(FullStoreDisk, ATransactionThatFillsTheDiskNamesTheWritingAndTheReason) {
    Database db;
    ASSERT_FALSE(db.open(m_dir.path()));
    Table cards(db, "Card.DB");
    ASSERT_FALSE(cards.open());
    DbError error;
    {
        Transaction tx(db);
        ASSERT_FALSE(tx.beginError());
        // Far more rows than the 4 MB hold; the first failure ends the transaction.
        for (int emp = 1; emp <= 200000 && !error; ++emp) {
            error = cards.append();
            if (!error)
                error = cards.setValue("Num_succ", 1);
            if (!error)
                error = cards.setValue("Num_emp", emp);
            if (!error)
                error = cards.setValue("Nom", QString(20, QLatin1Char('N')));
            if (!error)
                error = cards.setValue("Prenom", QString(20, QLatin1Char('P')));
            if (!error)
                error = cards.post();
        }
        if (!error)
            error = tx.commit();
    }
    ASSERT_TRUE(error) << "200,000 cards fit in 4 MB";
    EXPECT_TRUE(error.message.contains("le disque est plein")) << error.message.toStdString();
    EXPECT_FALSE(error.message.contains("l'ouverture")) << error.message.toStdString();
}

}  // namespace
