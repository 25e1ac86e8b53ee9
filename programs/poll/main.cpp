#include <QApplication>
#include <QCoreApplication>

#include "clock/pollprogram.h"
#include "pollprogramrun.h"
#include "ui/windowedapplication.h"

using namespace chronodex::clock;

namespace {

// Without one the interactive mode says so on standard error instead of aborting.
bool displayAvailable() {
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// The interactive clock list is a window; the unattended modes need no display.
bool wantsWindow(int argc, char** argv) {
    if (!displayAvailable())
        return false;
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (arguments.size() == 1 &&
        (arguments.first() == QLatin1String("--help") || arguments.first() == QLatin1String("-h")))
        return false;
    PollCommandLine commandLine;
    QString error;
    return parsePollCommandLine(arguments, commandLine, error) &&
           commandLine.mode == PollCommandLine::Mode::Interactive;
}

}  // namespace

int main(int argc, char** argv) {
    if (wantsWindow(argc, argv)) {
        QApplication app(argc, argv);
        chronodex::ui::setUpWindowedApplication(app, QStringLiteral("Poll"));
        return runPollWindow();
    }
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Poll"));
    return runPollProgram(app.arguments().mid(1));
}
