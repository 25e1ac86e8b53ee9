/*
 * Sets up the application object and leaves all the rest to runChronodex().
 */
#include <QApplication>

#include "chronodexrun.h"
#include "ui/windowedapplication.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    chronodex::ui::setUpWindowedApplication(app, QStringLiteral("Chronodex"));
    return runChronodex(app);
}
