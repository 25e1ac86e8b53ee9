/*
 * Checks how aliases are looked up in memory, how they survive a save and a load, and what happens
 * to the file when several programs or a symbolic link are involved. Changes to a store stay in
 * memory until save, so the file tests save one store and then load a second one on the same path.
 * Calls that return an error give false on success, hence the many ASSERT_FALSE checks.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include "db/aliasstore.h"
#include "testpaths.h"

using namespace chronodex::db;

TEST(AliasStore, NamesCompareExactlyAndPathLosesEveryPathPrefix) {
    QTemporaryDir dir;
    AliasStore store(dir.filePath("chronodex.ini"));
    // The file does not exist yet: loading it is no error and leaves the store empty.
    ASSERT_FALSE(store.load());
    EXPECT_TRUE(store.names().isEmpty());
    store.addStandardAlias("qta", "/wrong", "PARADOX");
    EXPECT_FALSE(store.exists("QTA"));
    store.addStandardAlias("QTA", "/srv/data", "PARADOX");
    store.addStandardAlias("QTA Export", "/srv/export", "DBASE");
    EXPECT_TRUE(store.exists("QTA"));
    EXPECT_EQ(store.path("QTA"), "/srv/data");
    EXPECT_EQ(store.driver("QTA Export"), "DBASE");
    // Prefixes are dropped in either case and also inside the value: "path=/a/Path=b" loses
    // "path=" and "Path=", which leaves "/a/b".
    EXPECT_TRUE(store.modifyAlias("QTA", {"path=/a/Path=b", "OTHER=1"}));
    EXPECT_EQ(store.path("QTA"), "/a/b");
    EXPECT_FALSE(store.modifyAlias("Missing", {"PATH=/x"}));
}

TEST(AliasStore, SavedAliasesAreReadByAnotherStoreInOrder) {
    QTemporaryDir dir;
    // Nothing creates the folder "sub" beforehand, so the first save has to.
    const QString file = dir.filePath("sub/chronodex.ini");
    AliasStore a(file);
    // An unquoted comma in an INI value makes QSettings read a list, so this path must come back
    // as one string.
    a.addStandardAlias("QTA", "/data, with comma", "PARADOX");
    a.addStandardAlias("QTA Export", "/export", "DBASE");
    ASSERT_FALSE(a.save());
    // Other settings of the installation in the same file survive a save of the aliases.
    {
        // The block ends the life of the QSettings object, which writes its value to disk before
        // the next save.
        QSettings ini(file, QSettings::IniFormat);
        ini.setValue("Ports/COM1", "/dev/ttyUSB0");
    }
    ASSERT_FALSE(a.save());
    AliasStore b(file);
    ASSERT_FALSE(b.load());
    EXPECT_EQ(b.names(), (QStringList{"QTA", "QTA Export"}));
    EXPECT_EQ(b.params("QTA"), QStringList{"PATH=/data, with comma"});
    EXPECT_EQ(QSettings(file, QSettings::IniFormat).value("Ports/COM1").toString(), "/dev/ttyUSB0");
}

TEST(AliasStore, ConcurrentSavesNeverLeaveABrokenFile) {
    QTemporaryDir dir;
    const QString file = dir.filePath("chronodex.ini");
    const QString helper = QStringLiteral(CHRONODEX_BINARY_DIR "/tests/db/db_concurrent_writer");
    QList<QProcess*> processes;
    for (int i = 0; i < 4; ++i) {
        auto* p = new QProcess;
        p->start(helper, {"aliases", file, QString::number(i), "40"});
        processes.append(p);
    }
    for (QProcess* p : processes) {
        ASSERT_TRUE(p->waitForFinished(60000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        delete p;
    }
    AliasStore store(file);
    ASSERT_FALSE(store.load());
    ASSERT_EQ(store.names().size(), 2);
    // Which writer saves last is open, so only the start of each path is certain.
    EXPECT_TRUE(store.path("QTA").startsWith("/data/"));
    EXPECT_TRUE(store.path("QTA Export").startsWith("/export/"));
}

// An installation may keep its settings file elsewhere and link to it: a save changes the file
// behind the link, keeps the link and keeps the file's permissions.
TEST(AliasStore, SaveThroughALinkChangesTheLinkedFile) {
    QTemporaryDir dir;
    const QString real = dir.filePath("shared/chronodex.ini");
    const QString link = dir.filePath("chronodex.ini");
    AliasStore first(real);
    first.addStandardAlias("QTA", "/data", "PARADOX");
    ASSERT_FALSE(first.save());
    ASSERT_TRUE(QFile::setPermissions(real, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    ASSERT_TRUE(QFile::link(real, link));

    AliasStore throughLink(link);
    ASSERT_FALSE(throughLink.load());
    ASSERT_TRUE(throughLink.modifyAlias("QTA", {"PATH=/moved"}));
    ASSERT_FALSE(throughLink.save());

    EXPECT_TRUE(QFileInfo(link).isSymLink());
    // The mask leaves out the 0x0700 bits, in which Qt repeats the rights of the current user;
    // owner, group and others are compared.
    EXPECT_EQ(QFile::permissions(real) & 0x7077, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    AliasStore reread(real);
    ASSERT_FALSE(reread.load());
    EXPECT_EQ(reread.path("QTA"), "/moved");
    // No copy is left beside the file.
    EXPECT_EQ(QDir(dir.filePath("shared")).entryList(QDir::Files).size(), 1);
}
