#include <gtest/gtest.h>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "core/aliascreation.h"
#include "testpaths.h"

using namespace chronodex;

namespace {

QString createalias() {
    return QStringLiteral(CHRONODEX_BINARY_DIR "/programs/createalias/createalias");
}

QProcess* start(const QString& ini, const QStringList& args, bool withDisplay = true) {
    auto* p = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("CHRONODEX_CONFIG", ini);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    if (!withDisplay)
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(name);
    p->setProcessEnvironment(env);
    p->start(createalias(), args);
    return p;
}

TEST(CreateAlias, MakesMissingAliasesAndNeverChangesExistingOnes) {
    QTemporaryDir dir;
    const QString ini = dir.filePath("c.ini");
    db::AliasStore existing(ini);
    existing.addStandardAlias("QTA", "/first/data", "PARADOX");
    ASSERT_FALSE(existing.save());

    std::unique_ptr<QProcess> run(start(ini, {"/second/data", "/second/export"}));
    ASSERT_TRUE(run->waitForFinished(20000));
    EXPECT_EQ(run->exitCode(), 0);
    db::AliasStore after(ini);
    ASSERT_FALSE(after.load());
    EXPECT_EQ(after.path("QTA"), "/first/data");
    EXPECT_EQ(after.path("QTA Export"), "/second/export");
    EXPECT_EQ(after.driver("QTA Export"), "PARADOX");

    std::unique_ptr<QProcess> again(start(ini, {"/third/data", "/third/export"}));
    ASSERT_TRUE(again->waitForFinished(20000));
    ASSERT_FALSE(after.load());
    EXPECT_EQ(after.path("QTA Export"), "/second/export");
}

// An installer runs it where there is no display: the two folders need none.
TEST(CreateAlias, MakesTheAliasesWithoutADisplay) {
    QTemporaryDir dir;
    const QString ini = dir.filePath("c.ini");
    std::unique_ptr<QProcess> run(start(ini, {"/data folder", "/export folder"}, false));
    ASSERT_TRUE(run->waitForFinished(20000));
    EXPECT_EQ(run->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run->exitCode(), 0) << run->readAllStandardError().toStdString();
    db::AliasStore after(ini);
    ASSERT_FALSE(after.load());
    EXPECT_EQ(after.path("QTA"), "/data folder");
    EXPECT_EQ(after.path("QTA Export"), "/export folder");
}

TEST(CreateAlias, ASettingsFileThatCannotBeSavedFailsWithoutADisplay) {
    QTemporaryDir dir;
    QFile blocker(dir.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    std::unique_ptr<QProcess> run(start(dir.filePath("file/c.ini"), {"/d", "/e"}, false));
    ASSERT_TRUE(run->waitForFinished(20000));
    EXPECT_EQ(run->exitCode(), 1);
    EXPECT_TRUE(QString::fromUtf8(run->readAllStandardError()).contains(QStringLiteral("BDE non trouvé")));
}

TEST(CreateAlias, WrongNumberOfParametersMakesNothingAndKeepsTheWindowOpen) {
    QTemporaryDir dir;
    const QString ini = dir.filePath("c.ini");
    for (const QStringList& args : {QStringList{}, QStringList{"/only/one"}}) {
        std::unique_ptr<QProcess> run(start(ini, args));
        ASSERT_TRUE(run->waitForStarted());
        EXPECT_FALSE(run->waitForFinished(1500));  // the window waits for the user
        run->kill();
        run->waitForFinished();
        EXPECT_FALSE(QFile::exists(ini));
    }
}

TEST(CreateAlias, AStoreThatCannotBeSavedIsAFailure) {
    QTemporaryDir dir;
    QFile blocker(dir.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The settings file would live inside a plain file: it can be neither read nor saved.
    db::AliasStore aliases(dir.filePath("file/c.ini"));
    EXPECT_FALSE(core::createMissingAliases(aliases, "/d", "/e"));
}

}  // namespace
