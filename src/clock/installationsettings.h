#pragma once

#include <QString>

// The installation settings file shared by all programs: $CHRONODEX_CONFIG when set,
// else Chronodex/chronodex.ini in the user's configuration folder.
QString installationSettingsPath();
