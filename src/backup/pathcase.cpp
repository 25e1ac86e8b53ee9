/*
 * Finds the spelling a path has on disk by walking it part by part, listing a folder only where
 * the exact name is missing from it.
 */
#include "pathcase.h"

#include <QDir>
#include <QFileInfo>

namespace chronodex::backup {

namespace PathCase {

QString resolve(const QString& absolutePath) {
    const QString clean = QDir::cleanPath(absolutePath);
    if (!clean.startsWith(QLatin1Char('/')) || QFileInfo::exists(clean))
        return clean;
    return resolveBelow(QStringLiteral("/"), clean.split(QLatin1Char('/'), Qt::SkipEmptyParts));
}

QString resolveBelow(const QString& folder, const QStringList& parts) {
    // The root becomes an empty text here, so that adding "/" and a part gives "/a" and not "//a".
    QString current = folder.endsWith(QLatin1Char('/')) ? folder.chopped(1) : folder;
    bool parentExists = QFileInfo(current.isEmpty() ? QStringLiteral("/") : current).isDir();
    for (const QString& part : parts) {
        QString next = current + QLatin1Char('/') + part;
        if (parentExists && !QFileInfo(next).exists()) {
            const QDir dir(current.isEmpty() ? QStringLiteral("/") : current);
            const QStringList names =
                dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
            // Stays false when no name matches; the parts below are then appended as spelled,
            // without looking at the disk.
            parentExists = false;
            for (const QString& name : names) {
                if (name.compare(part, Qt::CaseInsensitive) == 0) {
                    next = current + QLatin1Char('/') + name;
                    parentExists = true;
                    // With several names that differ only in case, the first one listed wins.
                    break;
                }
            }
        }
        current = next;
    }
    return current.isEmpty() ? QStringLiteral("/") : current;
}

}  // namespace PathCase

}  // namespace chronodex::backup
