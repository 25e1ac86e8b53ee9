#include <gtest/gtest.h>
#include <QTemporaryDir>

#include "clirunner.h"
#include "teststore.h"

namespace {

using chronodex::testing::CliRun;

// An installation on a PostgreSQL database: its alias, its backup and restore, and its move
// to a data folder, through the command line.
class CliServerStore : public ::testing::Test {
protected:
    CliRun cli(const QStringList& args) {
        return chronodex::testing::runCli(
            args, {.configFile = dir.filePath("chronodex.ini"), .workingDirectory = dir.path()});
    }
    QString dump(const char* table) {
        const CliRun r = cli({"dump", table});
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        return r.out;
    }
    QTemporaryDir dir;
};

TEST_F(CliServerStore, BackupRestoreAndMoveKeepEveryTable) {
    TestStore first(StoreKind::Server, dir.path()), second(StoreKind::Server, dir.path());
    if (!first.skipReason().isEmpty())
        GTEST_SKIP() << first.skipReason().toStdString();
    const CliRun init =
        cli({"init", "--store", first.location(), "--export", dir.filePath("export"), "--demo"});
    ASSERT_EQ(init.status, 0) << init.err.toStdString();
    const CliRun list = cli({"alias", "show", "QTA"});
    EXPECT_TRUE(list.out.contains("Driver=POSTGRESQL")) << list.out.toStdString();
    EXPECT_TRUE(list.out.contains("DATABASE=")) << list.out.toStdString();
    const QString cards = dump("Card.DB"), codes = dump("Code.db");
    ASSERT_TRUE(cards.count('\n') > 40);

    const CliRun backup = cli({"backup", "create", dir.filePath("server.zip")});
    ASSERT_EQ(backup.status, 0) << backup.err.toStdString();
    // The tables have no path of their own: restoring to the stored paths says how to restore them.
    const CliRun nowhere = cli({"backup", "restore", dir.filePath("server.zip")});
    EXPECT_EQ(nowhere.status, 1);
    EXPECT_TRUE(nowhere.err.contains("--store ADRESSE")) << nowhere.err.toStdString();
    const CliRun restore =
        cli({"backup", "restore", dir.filePath("server.zip"), "--store", second.location()});
    ASSERT_EQ(restore.status, 0) << restore.err.toStdString();
    ASSERT_EQ(cli({"alias", "set", "QTA", second.location()}).status, 0);
    EXPECT_EQ(dump("Card.DB"), cards);
    EXPECT_EQ(dump("Code.db"), codes);

    // Moving back to a data folder and pointing the alias at it.
    const CliRun move = cli({"store", "copy", second.location(), dir.filePath("folder")});
    ASSERT_EQ(move.status, 0) << move.err.toStdString();
    EXPECT_TRUE(move.out.contains("Card.DB\t40")) << move.out.toStdString();
    ASSERT_EQ(cli({"alias", "set", "QTA", dir.filePath("folder")}).status, 0);
    EXPECT_EQ(dump("Card.DB"), cards);

    // A password never reaches the settings file.
    QString withPassword = second.location();
    withPassword.replace("postgres@", "postgres:secret@");
    const CliRun refused = cli({"alias", "set", "QTA", withPassword});
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(refused.err.contains("mot de passe")) << refused.err.toStdString();
}

}  // namespace
