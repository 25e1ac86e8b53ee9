#include <QApplication>
#include <QCoreApplication>

#include "clock/pollprogram.h"
#include "pollprogramrun.h"
#include "ui/programstart.h"
#include "ui/windowedapplication.h"

using namespace chronodex::clock;

namespace {

// The interactive clock list is a window; the unattended modes, the usage and the version need
// no display (without one the interactive mode says so on standard error instead of aborting).
bool wantsWindow(int argc, char** argv) {
    if (!chronodex::ui::displayAvailable(argc, argv) || chronodex::ui::asksForUsageOrVersion(argc, argv))
        return false;
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    PollCommandLine commandLine;
    QString error;
    return parsePollCommandLine(arguments, commandLine, error) &&
           commandLine.mode == PollCommandLine::Mode::Interactive;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication::setApplicationVersion(QStringLiteral(CHRONODEX_VERSION));
    if (wantsWindow(argc, argv)) {
        QApplication app(argc, argv);
        chronodex::ui::setUpWindowedApplication(app, QStringLiteral("Poll"));
        return runPollWindow();
    }
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Poll"));
    return runPollProgram(app.arguments().mid(1));
}
