/*
 * Runs the built chronodex-cli as a child process in a copy of the test's environment and returns
 * its exit code and both output streams, decoded as UTF-8.
 */
#include "clirunner.h"

#include <QProcess>
#include "testpaths.h"

namespace chronodex::testing {

CliRun runCli(const QStringList& args, const CliOptions& options) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Inserted even when configFile is empty, so a CHRONODEX_CONFIG inherited from the test's
    // environment is replaced and does not choose the installation.
    env.insert(QStringLiteral("CHRONODEX_CONFIG"), options.configFile);
    if (options.cLocale)
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    p.setProcessEnvironment(env);
    if (!options.workingDirectory.isEmpty())
        p.setWorkingDirectory(options.workingDirectory);
    if (!options.inputFile.isEmpty())
        p.setStandardInputFile(options.inputFile);
    p.start(QStringLiteral(CHRONODEX_BINARY_DIR "/programs/cli/chronodex-cli"), args);
    if (!p.waitForFinished(60000))
        return {-1, QString(), QStringLiteral("chronodex-cli did not finish within a minute")};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

}  // namespace chronodex::testing
