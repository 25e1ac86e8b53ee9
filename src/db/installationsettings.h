#pragma once

#include <QLockFile>
#include <QString>

#include <functional>

#include "dberror.h"
#include "fileio/hostplatform.h"

class QSettings;

namespace chronodex::db {

// The one settings file (INI) shared by every program of an installation: the aliases and the
// other installation settings. CHRONODEX_CONFIG names another file when set (tests, several
// installations on one machine); otherwise it lives in the user's configuration folder.
QString installationSettingsPath();

// The settings file's place without CHRONODEX_CONFIG. On Windows it is
// %APPDATA%\Chronodex\chronodex.ini, the roaming application data that follows the user from
// one workstation to another (Qt's configuration folder there is the local one); elsewhere the
// user's configuration folder. `appData` is the value of APPDATA, `configFolder` Qt's configuration folder, which
// Windows uses too when APPDATA is not set.
QString defaultSettingsPath(fileio::HostPlatform platform, const QString& appData, const QString& configFolder);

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

// Reads a settings file as it is now. QSettings keeps a copy of a file it has read and trusts it
// while the file's size and millisecond time stay the same, which two quick writers can both
// leave unchanged; the file is therefore read through a copy of its own. A missing file reads as
// empty.
DbError readSettingsFile(const QString& settingsFile, const std::function<void(QSettings&)>& read);

// Changes a settings file as one step among programs: under its write lock, the change is made on
// a copy of the file as it is now, and the copy replaces the file only once it is written whole.
// A program killed part-way leaves the file as it was; no change of another program is lost.
DbError changeSettingsFile(const QString& settingsFile, const std::function<void(QSettings&)>& change);

}  // namespace chronodex::db
