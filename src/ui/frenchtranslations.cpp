/*
 * Loads Qt's own French texts from its translations folder and installs them for the application,
 * returning false when they cannot be loaded.
 */
#include "frenchtranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace chronodex::ui {

bool installFrenchTranslations(QCoreApplication& app) {
    // installTranslator takes no ownership, so the application is the parent.
    auto* translator = new QTranslator(&app);
    if (!translator->load(QLocale(QLocale::French, QLocale::Canada), QStringLiteral("qtbase"),
                          QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

}  // namespace chronodex::ui
