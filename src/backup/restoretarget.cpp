/*
 * Works out where a stored path lands on disk, or gives an empty text when it must not be
 * restored. The stored name is cut into parts without its root, and a ".." refuses it. Without a
 * restore folder the parts are put back under the platform's own root; with one, all parts or just
 * the last go below it. The result is then checked to lie inside that folder.
 */
#include "restoretarget.h"

#include "archivepath.h"
#include "pathcase.h"

#include <QDir>
#include <QStringList>

namespace chronodex::backup {

namespace RestoreTarget {
namespace {

// The parts of a stored path below its root; false when a part climbs up ("..").
bool relativeParts(const QString& storedName, QStringList& parts) {
    QString rest = storedName;
    QString separators = QStringLiteral("/");
    if (ArchivePath::isWindowsPath(storedName)) {
        separators = QStringLiteral("/\\");
        // "c:\data\card.db" loses "c:\" and gives "data" and "card.db"; a share loses its two
        // leading separators and keeps the server's name as a part.
        rest = storedName.at(1) == QLatin1Char(':') ? storedName.mid(3) : storedName.mid(2);
    }
    QString part;
    // Ends a part, dropping empty ones and "."; the last part has no separator after it, hence the
    // flush after the loop.
    const auto flush = [&]() {
        if (!part.isEmpty() && part != QLatin1String("."))
            parts.append(part);
        const bool up = part == QLatin1String("..");
        part.clear();
        return !up;
    };
    for (const QChar c : rest) {
        if (separators.contains(c)) {
            if (!flush())
                return false;
        } else {
            part.append(c);
        }
    }
    return flush();
}

bool isInside(const QString& path, const QString& folder) {
    // The slash keeps "/r2/x" from counting as inside "/r".
    const QString base = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    return path.startsWith(base) && path.size() > base.size();
}

}  // namespace

QString targetFor(const QString& storedName, const QString& restoreFolder, bool fullPath,
                  fileio::HostPlatform platform) {
    if (storedName.isEmpty() || storedName.contains(QChar(0)))
        return {};
    QStringList parts;
    if (!relativeParts(storedName, parts) || parts.isEmpty())
        return {};
    if (restoreFolder.isEmpty()) {
        if (platform == fileio::HostPlatform::Windows) {
            // Windows' file names ignore case: the stored spelling finds the file as it is.
            if (!ArchivePath::isDrivePath(storedName))
                return {};
            return storedName.left(2) + QLatin1Char('/') + parts.join(QLatin1Char('/'));
        }
        if (ArchivePath::isWindowsPath(storedName) || !storedName.startsWith(QLatin1Char('/')))
            return {};
        return PathCase::resolveBelow(QStringLiteral("/"), parts);
    }
    const QString folder = QDir::cleanPath(QDir(restoreFolder).absolutePath());
    const QString target = PathCase::resolveBelow(folder, fullPath ? parts : QStringList{parts.last()});
    return isInside(target, folder) ? target : QString();
}

}  // namespace RestoreTarget

}  // namespace chronodex::backup
