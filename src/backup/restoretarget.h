#pragma once

#include <QString>

namespace chronodex::backup {

// Where a stored file goes on restore. Stored names are full paths, from this system
// ("/data/qta/card.db") or from a Windows one ("c:\data\card.db").
namespace RestoreTarget {

// Empty restore folder: the stored path itself. A restore folder: the folder followed by the
// stored file name, or with fullPath by the stored path less its root. Returns an empty text
// when the name cannot be placed safely: a ".." part, a relative or foreign path where the
// stored path is to be used, or any name that would lead outside the restore folder.
QString targetFor(const QString& storedName, const QString& restoreFolder, bool fullPath);

}  // namespace RestoreTarget

}  // namespace chronodex::backup
