// The Windows form of LeftoverFiles (leftoverfiles.cpp is the POSIX one). Windows keeps a file
// that a program holds open from being removed or renamed by another: the open handle itself is
// the mark "in use", and a leftover is an entry of ours whose removal the system allows.
#include "leftoverfiles.h"

#include "systemerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <io.h>
#include <windows.h>

#include <cerrno>

namespace chronodex::fileio::LeftoverFiles {

namespace {

const QStringList kCompanionSuffixes = {QStringLiteral("-journal"), QStringLiteral("-wal"),
                                        QStringLiteral("-shm"), QStringLiteral("-lock")};

QString baseOfCompanion(const QString& name) {
    for (const QString& suffix : kCompanionSuffixes)
        if (name.endsWith(suffix))
            return name.left(name.size() - suffix.size());
    return {};
}

std::wstring native(const QString& path) {
    return QDir::toNativeSeparators(path).toStdWString();
}

bool inUseError(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION || error == ERROR_ACCESS_DENIED;
}

// Removes one plain file or (with `folders`) folder of ours; an entry held open stays.
void removeEntry(const QString& path, bool folders, QStringList& notRemoved) {
    const QFileInfo info(path);
    if (info.isSymLink() || info.isJunction())
        return;
    if (info.isDir()) {
        if (!folders)
            return;
        // A folder held open cannot be renamed: the rename tells a leftover from a folder in use
        // before anything inside it goes.
        const QString aside = path + QStringLiteral(".removing-%1").arg(QRandomGenerator::global()->generate(), 8, 16,
                                                                          QLatin1Char('0'));
        if (!MoveFileExW(native(path).c_str(), native(aside).c_str(), 0))
            return;
        if (!QDir(aside).removeRecursively())
            notRemoved.append(QStringLiteral(
                                  "Le dossier temporaire %1, laissé par une opération interrompue, ne peut "
                                  "pas être supprimé entièrement.")
                                  .arg(path));
        return;
    }
    if (!info.isFile())
        return;
    if (DeleteFileW(native(path).c_str()))
        return;
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || inUseError(error))
        return;
    notRemoved.append(notRemovedMessage(path, systemErrorText(EIO)));
}

}  // namespace

bool markInUse(int) {
    // A file open here (C library descriptor or Qt's own handle) shares no deletion: nobody
    // removes it while it is open, so it cannot have gone in the instant before.
    return true;
}

InUse::InUse(const QString& path) {
    // A folder is held by a handle of its own (a folder cannot be opened as a C library file).
    HANDLE handle = CreateFileW(native(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return;
    m_fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), 0);
    if (m_fd < 0) {
        CloseHandle(handle);
        return;
    }
    m_held = true;
}

InUse::~InUse() {
    if (m_fd >= 0)
        _close(m_fd);
}

QStringList removeUnused(const QString& folder, const NameTest& isOurs, bool folders) {
    QStringList notRemoved;
    const QDir dir(folder);
    if (!dir.exists())
        return notRemoved;
    const QStringList names = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    QStringList companions;
    for (const QString& name : names) {
        const QString base = baseOfCompanion(name);
        if (!base.isEmpty() && isOurs(base)) {
            companions.append(name);
            continue;
        }
        if (isOurs(name))
            removeEntry(dir.filePath(name), folders, notRemoved);
    }
    for (const QString& name : std::as_const(companions))
        if (!QFileInfo::exists(dir.filePath(baseOfCompanion(name))))
            removeEntry(dir.filePath(name), false, notRemoved);
    return notRemoved;
}

QString notRemovedMessage(const QString& path, const QString& why) {
    return QStringLiteral(
               "Le fichier temporaire %1, laissé par une opération interrompue, ne peut pas être "
               "supprimé : %2")
        .arg(path, why);
}

}  // namespace chronodex::fileio::LeftoverFiles
