/*
 * Starts the main program: usage, version and a missing display are dealt with before QApplication
 * is constructed, because that needs a display; then runChronodex() does the work and its result
 * is the exit status.
 */
#include <QApplication>

#include "chronodexrun.h"
#include "ui/programstart.h"
#include "ui/windowedapplication.h"

int main(int argc, char** argv) {
    QCoreApplication::setApplicationVersion(QStringLiteral(CHRONODEX_VERSION));
    if (chronodex::ui::asksForUsageOrVersion(argc, argv))
        return chronodex::ui::answerUsageOrVersion(argc, argv, QStringLiteral("Chronodex"),
                                                   &describeChronodexOptions);
    if (!chronodex::ui::displayAvailable(argc, argv))
        return chronodex::ui::refuseWithoutDisplay("chronodex");
    QApplication app(argc, argv);
    chronodex::ui::setUpWindowedApplication(app, QStringLiteral("Chronodex"));
    return runChronodex(app);
}
