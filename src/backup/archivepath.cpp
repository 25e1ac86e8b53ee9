/*
 * Turns full paths into the names an archive stores, and tells from the opening characters of a
 * stored name whether it has a Windows form.
 */
#include "archivepath.h"

#include <QDir>
#include <QRegularExpression>

namespace chronodex::backup {

namespace ArchivePath {

QString storedNameFor(const QString& absolutePath, fileio::HostPlatform platform) {
    if (platform != fileio::HostPlatform::Windows)
        return QDir::cleanPath(absolutePath).toLower();
    // cleanPath works on forward slashes, so the backslashes are turned first and put back last:
    // "C:\Data\..\QTA\Card.db" becomes "c:\qta\card.db".
    QString stored = QDir::cleanPath(QString(absolutePath).replace(QLatin1Char('\\'), QLatin1Char('/'))).toLower();
    return stored.replace(QLatin1Char('/'), QLatin1Char('\\'));
}

bool isDrivePath(const QString& storedName) {
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:[\\\\/]"));
    return drive.match(storedName).hasMatch();
}

bool isWindowsPath(const QString& storedName) {
    return isDrivePath(storedName) || storedName.startsWith(QLatin1String("\\\\"));
}

}  // namespace ArchivePath

}  // namespace chronodex::backup
