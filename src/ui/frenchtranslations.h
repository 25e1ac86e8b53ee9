#pragma once

#include <QList>

class QCoreApplication;
class QTranslator;

namespace chronodex::ui {

// Loads Qt's own French texts (qtbase_fr from Qt's translations folder) into the application, so
// that Qt's dialogs and standard buttons (print dialog, Yes/No) speak French like the rest of the
// windows. Every program with windows calls it once after creating its application. False when
// the translations are not installed (Debian qt6-translations-l10n); Qt's texts stay English then.
bool installFrenchTranslations(QCoreApplication& app);

// While it lives with `english` set, Qt's own texts are English: the French texts that
// installFrenchTranslations loaded are set aside, and come back when it ends. The report engine
// opens its print and save dialogs under it for a language other than French.
class QtTextsInEnglish {
public:
    explicit QtTextsInEnglish(bool english);
    ~QtTextsInEnglish();
    QtTextsInEnglish(const QtTextsInEnglish&) = delete;
    QtTextsInEnglish& operator=(const QtTextsInEnglish&) = delete;

private:
    QList<QTranslator*> m_setAside;
};

}  // namespace chronodex::ui
