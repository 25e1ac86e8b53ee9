#pragma once

#include <QString>

#include "fileio/hostplatform.h"

namespace chronodex::backup {

// Where a stored file goes on restore. Stored names are full paths, from this system
// ("/data/qta/card.db") or from a Windows one ("c:\data\card.db").
namespace RestoreTarget {

// Empty restore folder: the stored path itself. A restore folder: the folder followed by the
// stored file name, or with fullPath by the stored path less its root. Returns an empty text
// when the name cannot be placed safely: a ".." part, a relative or foreign path where the
// stored path is to be used, or any name that would lead outside the restore folder.
// The stored path is the platform's own when it is "/..." here, or a drive path ("c:\...", given
// back as "c:/...") on Windows; a network share is foreign on both.
QString targetFor(const QString& storedName, const QString& restoreFolder, bool fullPath,
                  fileio::HostPlatform platform = fileio::kHostPlatform);

}  // namespace RestoreTarget

}  // namespace chronodex::backup
