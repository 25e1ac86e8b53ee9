#include "installationsettings.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QThread>

#include "enginemessages.h"
#include "fileio/filereplace.h"
#include "inputfile.h"

namespace chronodex::db {

namespace {
// A change of the file takes milliseconds; a program that died holding the lock is found at once
// by its process id, one that hangs is taken over after this.
constexpr int kLockWaitMs = 30000;
constexpr int kLockRetryMs = 10;

// The file a change replaces: a settings file reached through links is changed where it lives,
// and the links stay. A link that leads nowhere is refused: following it would make folders and
// a file wherever it points, outside the installation.
DbError fileBehindLinks(const QString& file, QString* target) {
    const QFileInfo info(file);
    if (!info.isSymLink()) {
        *target = info.absoluteFilePath();
        return {};
    }
    *target = info.canonicalFilePath();
    if (target->isEmpty())
        return {DbError::Code::StoreFailure, messages::settingsLinkDangling(file, info.symLinkTarget())};
    return {};
}

// The bytes of a settings file as it is now; a missing file has none. Anything but a regular file
// (a FIFO would hold the program at its open) is refused.
DbError readSettingsBytes(const QString& settingsFile, QByteArray* bytes, QFile::Permissions* permissions) {
    bytes->clear();
    QString why;
    if (!isMissingOrRegularFile(settingsFile, &why))
        return {DbError::Code::StoreFailure,
                messages::cannotReadSettings(settingsFile) + QLatin1Char(' ') + why};
    if (!QFileInfo::exists(settingsFile))
        return {};
    QFile current;
    if (DbError e = openInputFile(settingsFile, &current))
        return {DbError::Code::StoreFailure,
                messages::cannotReadSettings(settingsFile) + QLatin1Char(' ') + e.message};
    *bytes = current.readAll();
    if (current.error() != QFile::NoError)
        return {DbError::Code::StoreFailure, messages::cannotReadSettings(settingsFile)};
    if (permissions) {
#ifdef _WIN32
        // Qt knows no permissions of a file it opened from a C library descriptor on Windows.
        *permissions = QFileInfo(settingsFile).permissions();
#else
        *permissions = current.permissions();
#endif
    }
    return {};
}

// Makes the copy's bytes durable before it replaces the settings file.
bool syncToDisk(const QString& file) {
    return fileio::syncFileToDisk(file);
}
}  // namespace

QString installationSettingsPath() {
    const QString fromEnvironment = qEnvironmentVariable("CHRONODEX_CONFIG");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return defaultSettingsPath(fileio::kHostPlatform, qEnvironmentVariable("APPDATA"),
                               QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
}

QString defaultSettingsPath(fileio::HostPlatform platform, const QString& appData, const QString& configFolder) {
    // Backslashes are Windows' separators whichever system reads the value.
    const QString folder = platform == fileio::HostPlatform::Windows && !appData.isEmpty()
                               ? QString(appData).replace(QLatin1Char('\\'), QLatin1Char('/'))
                               : configFolder;
    return QDir::cleanPath(folder + QStringLiteral("/Chronodex/chronodex.ini"));
}

SettingsFileLock::SettingsFileLock(const QString& settingsFile)
    : m_settingsFile(settingsFile), m_lock(settingsFile + QStringLiteral(".write.lock")) {
    m_lock.setStaleLockTime(kLockWaitMs);
}

DbError SettingsFileLock::acquire() {
    // QLockFile's own wait doubles its pause up to seconds, so that among a few programs waiting
    // at once the last ones sleep through the moments the lock is free and can give up after
    // the whole wait, although each change takes milliseconds. A short, steady pause (each
    // attempt also takes over the lock of a program that died) keeps the wait to the changes
    // themselves.
    QDeadlineTimer deadline(kLockWaitMs);
    while (!m_lock.tryLock(0)) {
        if (m_lock.error() != QLockFile::LockFailedError || deadline.hasExpired())
            break;
        QThread::msleep(kLockRetryMs);
    }
    if (m_lock.isLocked())
        return {};
    return {DbError::Code::StoreFailure,
            m_lock.error() == QLockFile::LockFailedError
                ? messages::settingsFileBusy(m_settingsFile)
                : messages::settingsLockUnusable(m_settingsFile, m_lock.fileName())};
}

DbError readSettingsFile(const QString& settingsFile, const std::function<void(QSettings&)>& read) {
    QByteArray bytes;
    if (DbError e = readSettingsBytes(settingsFile, &bytes, nullptr))
        return e;
    QTemporaryDir copyDir;
    const QString copy = copyDir.filePath(QStringLiteral("settings.ini"));
    {
        QFile out(copy);
        if (!copyDir.isValid() || !out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() ||
            !out.flush())
            return {DbError::Code::StoreFailure, messages::cannotReadSettings(settingsFile)};
    }
    QSettings ini(copy, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError)
        return {DbError::Code::StoreFailure, messages::cannotReadSettings(settingsFile)};
    read(ini);
    return {};
}

DbError changeSettingsFile(const QString& settingsFile, const std::function<void(QSettings&)>& change) {
    QString target;
    if (DbError e = fileBehindLinks(settingsFile, &target))
        return e;
    QString why;
    if (!isMissingOrRegularFile(target, &why))
        return {DbError::Code::StoreFailure,
                messages::cannotWriteSettings(settingsFile) + QLatin1Char(' ') + why};
    if (!QDir().mkpath(QFileInfo(target).absolutePath()))
        return {DbError::Code::StoreFailure, messages::cannotCreateSettingsFolder(settingsFile)};
    SettingsFileLock lock(target);
    if (DbError e = lock.acquire())
        return e;
    const DbError cannotWrite{DbError::Code::StoreFailure, messages::cannotWriteSettings(settingsFile)};
    // The copy is made under a name of its own and closed before QSettings writes it: on Windows
    // QSettings replaces the file it writes, which no handle may hold open then, not even the
    // temporary file object's.
    QString copyName;
    {
        QTemporaryFile copy(target + QStringLiteral(".XXXXXX"));
        if (!copy.open())
            return cannotWrite;
        copy.setAutoRemove(false);
        copyName = copy.fileName();
    }
    // Removes the copy on every way out but its replacement of the settings file.
    struct RemovedCopy {
        QString name;
        ~RemovedCopy() {
            if (!name.isEmpty())
                QFile::remove(name);
        }
    } removed{copyName};
    QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
    QByteArray bytes;
    if (DbError e = readSettingsBytes(target, &bytes, &permissions))
        return e;
    {
        QFile copy(copyName);
        if (!copy.open(QIODevice::WriteOnly | QIODevice::Truncate) || copy.write(bytes) != bytes.size() ||
            !copy.flush())
            return cannotWrite;
    }
    {
        // The copy's name is new to this process, so QSettings reads it from the disk.
        QSettings ini(copyName, QSettings::IniFormat);
        if (ini.status() != QSettings::NoError)
            return {DbError::Code::StoreFailure, messages::cannotReadSettings(settingsFile)};
        change(ini);
        ini.sync();
        if (ini.status() != QSettings::NoError)
            return cannotWrite;
    }
    if (!QFile::setPermissions(copyName, permissions) || !syncToDisk(copyName))
        return cannotWrite;
    int error = 0;
    if (!fileio::replaceFile(copyName, target, &error))
        return cannotWrite;
    removed.name.clear();
    return {};
}

}  // namespace chronodex::db
