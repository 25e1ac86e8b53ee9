/*
 * Adds Qt's French translator to the application under a fixed object name, by which a
 * QtTextsInEnglish object later finds it, removes it and installs it again.
 */
#include "frenchtranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace chronodex::ui {

namespace {
const char* const kFrenchQtTexts = "chronodex-qtbase-fr";
}

bool installFrenchTranslations(QCoreApplication& app) {
    auto* translator = new QTranslator(&app);
    translator->setObjectName(QLatin1String(kFrenchQtTexts));
    // The Canadian locale looks for qtbase_fr_CA first and falls back to qtbase_fr.
    if (!translator->load(QLocale(QLocale::French, QLocale::Canada), QStringLiteral("qtbase"),
                          QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

QtTextsInEnglish::QtTextsInEnglish(bool english) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!english || !app)
        return;
    m_setAside = app->findChildren<QTranslator*>(QLatin1String(kFrenchQtTexts), Qt::FindDirectChildrenOnly);
    // Removing does not delete: the translator stays a child of the application, so the destructor
    // can install the same object.
    for (QTranslator* t : std::as_const(m_setAside))
        QCoreApplication::removeTranslator(t);
}

QtTextsInEnglish::~QtTextsInEnglish() {
    for (QTranslator* t : std::as_const(m_setAside))
        QCoreApplication::installTranslator(t);
}

}  // namespace chronodex::ui
