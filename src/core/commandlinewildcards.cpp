/*
 * Expands wildcard arguments into file names on Windows and hands the list back unchanged
 * elsewhere. Order is kept: the matches of an argument take its place, sorted by name without
 * regard to case.
 */
#include "commandlinewildcards.h"

#include <QDir>
#include <QFileInfo>

namespace chronodex::core {

QStringList expandWildcards(const QStringList& arguments, fileio::HostPlatform platform) {
    if (platform != fileio::HostPlatform::Windows)
        return arguments;
    QStringList expanded;
    for (const QString& argument : arguments) {
        // Backslashes are Windows' separators whichever system reads the argument.
        const QString path = QString(argument).replace(QLatin1Char('\\'), QLatin1Char('/'));
        // Without a separator lastIndexOf gives -1, so the cut is 0 and the whole argument is the
        // pattern. For C:\data\*.txt it is 8.
        const int cut = int(path.lastIndexOf(QLatin1Char('/'))) + 1;
        const QString pattern = path.mid(cut);
        const bool wild = pattern.contains(QLatin1Char('*')) || pattern.contains(QLatin1Char('?'));
        // Options pass through even with a wildcard, and one in the folder part is not expanded.
        if (!wild || argument.startsWith(QLatin1Char('-'))) {
            expanded.append(argument);
            continue;
        }
        const QString folder = path.left(cut);
        const QStringList names = QDir(folder.isEmpty() ? QStringLiteral(".") : folder)
                                      .entryList({pattern}, QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
        // A pattern without matches stays as typed, so the argument does not vanish from the list.
        if (names.isEmpty()) {
            expanded.append(argument);
            continue;
        }
        // The folder as it was typed, before each name.
        for (const QString& name : names)
            expanded.append(argument.left(cut) + name);
    }
    return expanded;
}

}  // namespace chronodex::core
