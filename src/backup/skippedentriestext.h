#pragma once

#include <QString>

#include "tbackupfile.h"

namespace chronodex::backup {

// What the restore window tells a clerk about the entries a restore left out, one line each
// in French; empty when none was left out. A server store's tables, which have no path of
// their own, get the way to restore them.
QString skippedEntriesText(const QList<TBackupFile::SkippedEntry>& skipped);

}  // namespace chronodex::backup
