#include "installationsettings.h"

#include <QStandardPaths>

#include "enginemessages.h"

namespace chronodex::db {

namespace {
// A change of the file takes milliseconds; a program that died holding the lock is found at once
// by its process id, one that hangs is taken over after this.
constexpr int kLockWaitMs = 30000;
}  // namespace

QString installationSettingsPath() {
    const QString fromEnvironment = qEnvironmentVariable("CHRONODEX_CONFIG");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Chronodex/chronodex.ini");
}

SettingsFileLock::SettingsFileLock(const QString& settingsFile)
    : m_settingsFile(settingsFile), m_lock(settingsFile + QStringLiteral(".write.lock")) {
    m_lock.setStaleLockTime(kLockWaitMs);
}

DbError SettingsFileLock::acquire() {
    if (m_lock.tryLock(kLockWaitMs))
        return {};
    return {DbError::Code::StoreFailure,
            m_lock.error() == QLockFile::LockFailedError
                ? messages::settingsFileBusy(m_settingsFile)
                : messages::settingsLockUnusable(m_settingsFile, m_lock.fileName())};
}

}  // namespace chronodex::db
