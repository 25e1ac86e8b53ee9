#include <QCoreApplication>

#include "pollprogramrun.h"

int main(int argc, char** argv) {
    // The unattended modes need no display; the interactive clock list is a window.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Poll"));
    return runPollProgram(app.arguments().mid(1));
}
