#pragma once

#include <QString>

#include "fileio/hostplatform.h"

namespace chronodex::backup {

// The form of the full paths an archive stores, which differs with the system that made it.
namespace ArchivePath {

// The name a file gets in an archive: its full path in lower case, in the system's own form:
// "/data/qta/card.db" here, "c:\data\qta\card.db" on Windows (drive letter and backslashes, as
// archives made on Windows have always held them).
QString storedNameFor(const QString& absolutePath, fileio::HostPlatform platform = fileio::kHostPlatform);

// Whether a stored name is a full path on a drive ("c:\data\card.db", "D:/x"); a network share
// ("\\server\share\...") is a Windows path too but names no place of its own to restore to.
bool isDrivePath(const QString& storedName);
bool isWindowsPath(const QString& storedName);

}  // namespace ArchivePath

}  // namespace chronodex::backup
