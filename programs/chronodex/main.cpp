#include <QApplication>

#include "chronodexrun.h"
#include "ui/frenchtranslations.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Chronodex"));
    chronodex::ui::installFrenchTranslations(app);
    return runChronodex(app);
}
