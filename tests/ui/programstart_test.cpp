// Every installed program answers --help and --version on a machine without a display (an
// installer, a packaging tool or a man page generator asks there), and a program with windows
// started without one says so instead of aborting in the window system.
#include <gtest/gtest.h>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "testpaths.h"

namespace {

// Under the build folder.
const char* const kWindowPrograms[] = {
    "programs/chronodex/chronodex",
    "programs/backup/backup",
    "programs/createalias/createalias",
    "programs/poll/poll",
};
const char* const kOtherPrograms[] = {
    "programs/clocksim/clocksim",
    "programs/cli/chronodex-cli",
    "programs/pxread/chronodex-pxread",
};

// The defaults describe a failed run, so a result that was never filled in cannot pass for a
// normal exit.
struct ProgramRun {
    bool finished = false;
    int exitCode = -1;
    QProcess::ExitStatus status = QProcess::CrashExit;
    QString out;
    QString err;
};

ProgramRun runWithoutDisplay(const QString& program, const QStringList& args, const QString& settings) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // An inherited QT_QPA_PLATFORM such as "offscreen" would let a window program start without a
    // display, so it is removed along with the display variables.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("CHRONODEX_CONFIG"), settings);
    process.setProcessEnvironment(env);
    process.start(program, args);
    ProgramRun run;
    // Waits at most 30 seconds. A program that cannot be started also gives false, so callers
    // check finished before they look at the other fields.
    run.finished = process.waitForFinished(30000);
    if (!run.finished)
        process.kill();
    run.exitCode = process.exitCode();
    run.status = process.exitStatus();
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

class ProgramWithoutDisplay : public testing::TestWithParam<const char*> {
protected:
    QString program() const { return QStringLiteral(CHRONODEX_BINARY_DIR "/") + QLatin1String(GetParam()); }
    QString settings() const { return m_dir.filePath(QStringLiteral("chronodex.ini")); }
    // ASSERT_TRUE returns from this helper only, not from the test that called it. Both callers
    // end right after the call; one that went on would have to check for a fatal failure itself.
    void expectHelpAndVersion() const {
        const ProgramRun help = runWithoutDisplay(program(), {QStringLiteral("--help")}, settings());
        ASSERT_TRUE(help.finished);
        EXPECT_EQ(help.status, QProcess::NormalExit) << help.err.toStdString();
        EXPECT_EQ(help.exitCode, 0) << help.err.toStdString();
        // The usage names the program, in whichever language it is written.
        EXPECT_TRUE(help.out.contains(QFileInfo(program()).fileName())) << help.out.toStdString();

        const ProgramRun version = runWithoutDisplay(program(), {QStringLiteral("--version")}, settings());
        ASSERT_TRUE(version.finished);
        EXPECT_EQ(version.status, QProcess::NormalExit) << version.err.toStdString();
        EXPECT_EQ(version.exitCode, 0) << version.err.toStdString();
        // Takes everything after the first space, so "backup 1.2" would give "1.2". The output
        // must be a name without spaces, one space, then the version.
        EXPECT_EQ(version.out.trimmed().section(QLatin1Char(' '), 1), QStringLiteral(CHRONODEX_VERSION))
            << version.out.toStdString();
        // Neither option may leave a settings file behind at the path passed to the program.
        EXPECT_FALSE(QFile::exists(settings()));
    }
    // GoogleTest builds a new fixture for each test, so every test starts with its own empty
    // directory.
    QTemporaryDir m_dir;
};
// A separate suite lets the window programs have an extra test. TEST_P tests are not inherited,
// which is why AnswersHelpAndVersion is written out for both.
class WindowProgramWithoutDisplay : public ProgramWithoutDisplay {};

TEST_P(ProgramWithoutDisplay, AnswersHelpAndVersion) {
    expectHelpAndVersion();
}

TEST_P(WindowProgramWithoutDisplay, AnswersHelpAndVersion) {
    expectHelpAndVersion();
}

TEST_P(WindowProgramWithoutDisplay, StartedWithoutADisplayIsAUsageErrorNotACrash) {
    const ProgramRun run = runWithoutDisplay(program(), {}, settings());
    ASSERT_TRUE(run.finished);
    // An abort ends the process by a signal and is reported as CrashExit, so this tells a refusal
    // from a crash.
    EXPECT_EQ(run.status, QProcess::NormalExit) << run.err.toStdString();
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains(QLatin1String("display"))) << run.err.toStdString();
}

// GoogleTest accepts only letters, digits and underscores in a parameter name, so
// "programs/cli/chronodex-cli" becomes "chronodex_cli". File names must stay distinct within a
// list, since the folder is dropped.
std::string programName(const testing::TestParamInfo<const char*>& info) {
    std::string name = QFileInfo(QLatin1String(info.param)).fileName().toStdString();
    for (char& c : name)
        if (c == '-')
            c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Programs, WindowProgramWithoutDisplay, testing::ValuesIn(kWindowPrograms),
                         programName);
INSTANTIATE_TEST_SUITE_P(Programs, ProgramWithoutDisplay, testing::ValuesIn(kOtherPrograms), programName);

}  // namespace
