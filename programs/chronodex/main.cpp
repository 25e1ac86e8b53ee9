#include <QApplication>

#include "chronodexrun.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Chronodex"));
    return runChronodex(app);
}
