#include "installationsettings.h"

#include <QStandardPaths>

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
    const QString why = m_lock.error() == QLockFile::LockFailedError
                            ? QStringLiteral("another program is changing it")
                            : QStringLiteral("its lock file %1 cannot be created").arg(m_lock.fileName());
    return {DbError::Code::StoreFailure,
            QStringLiteral("Cannot change the settings file %1: %2").arg(m_settingsFile, why)};
}

}  // namespace chronodex::db
