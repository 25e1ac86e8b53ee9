#pragma once

#include <QLockFile>
#include <QString>

#include "dberror.h"

namespace chronodex::db {

// The one settings file (INI) shared by every program of an installation: the aliases and the
// other installation settings. CHRONODEX_CONFIG names another file when set (tests, several
// installations on one machine); otherwise it lives in the user's configuration folder.
QString installationSettingsPath();

// The write lock of a settings file. Every program that changes the file holds it from reading
// the file to replacing it, so that no program writes back a copy read before another program's
// change. It is a file of its own beside the settings file ("<file>.write.lock"): QSettings takes
// "<file>.lock" while it replaces the file, and a second lock of that name would wait for itself.
class SettingsFileLock {
public:
    explicit SettingsFileLock(const QString& settingsFile);
    // Waits for another program's change to end; an error names the file when it does not.
    DbError acquire();

private:
    QString m_settingsFile;
    QLockFile m_lock;
};

}  // namespace chronodex::db
