#pragma once

#include <QString>

namespace chronodex::db {

// The one settings file (INI) shared by every program of an installation: the aliases and the
// other installation settings. CHRONODEX_CONFIG names another file when set (tests, several
// installations on one machine); otherwise it lives in the user's configuration folder.
QString installationSettingsPath();

}  // namespace chronodex::db
