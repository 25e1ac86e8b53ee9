#pragma once

class QCoreApplication;

namespace chronodex::ui {

// Loads Qt's own French texts (qtbase_fr from Qt's translations folder) into the application, so
// that Qt's dialogs and standard buttons (print dialog, Yes/No) speak French like the rest of the
// windows. Every program with windows calls it once after creating its application. False when
// the translations are not installed (Debian qt6-translations-l10n); Qt's texts stay English then.
bool installFrenchTranslations(QCoreApplication& app);

}  // namespace chronodex::ui
