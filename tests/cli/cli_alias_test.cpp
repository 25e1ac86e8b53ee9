#include <gtest/gtest.h>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <memory>
#include <vector>
#include "testpaths.h"

namespace {

QProcess* startCli(const QString& settingsFile, const QStringList& args) {
    auto* p = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("CHRONODEX_CONFIG", settingsFile);
    p->setProcessEnvironment(env);
    p->start(QStringLiteral(CHRONODEX_BINARY_DIR "/programs/cli/chronodex-cli"), args);
    return p;
}

// Each "alias set" reads the settings file, changes one alias and writes the file back. Run by
// many programs at once, every change must survive: none may write back a copy it read before
// another program's change landed.
TEST(CliAlias, ConcurrentSetsKeepEveryChange) {
    QTemporaryDir dir;
    const QString ini = dir.filePath("chronodex.ini");
    {
        QSettings other(ini, QSettings::IniFormat);
        other.setValue("Ports/COM1", "/dev/ttyUSB0");
    }
    constexpr int kPrograms = 20;
    std::vector<std::unique_ptr<QProcess>> programs;
    for (int i = 0; i < kPrograms; ++i)
        programs.emplace_back(startCli(
            ini, {"alias", "set", QString("Branch%1").arg(i), dir.filePath(QString("data%1").arg(i))}));
    for (auto& p : programs) {
        ASSERT_TRUE(p->waitForFinished(60000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    }

    std::unique_ptr<QProcess> list(startCli(ini, {"alias", "list"}));
    ASSERT_TRUE(list->waitForFinished(60000));
    const QString out = QString::fromUtf8(list->readAllStandardOutput());
    for (int i = 0; i < kPrograms; ++i)
        EXPECT_TRUE(out.contains(
            QString("Branch%1\tPARADOX\t%2\n").arg(i).arg(dir.filePath(QString("data%1").arg(i)))))
            << "Branch" << i << " lost:\n"
            << out.toStdString();
    EXPECT_EQ(QSettings(ini, QSettings::IniFormat).value("Ports/COM1").toString(), "/dev/ttyUSB0");
}

}  // namespace
