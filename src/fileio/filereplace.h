#pragma once

#include <QString>

namespace chronodex::fileio {

// Puts a complete file in the place of another in one step: `from` takes the name `to`, and a
// program that opens `to` finds either the old file or the new one, never a part. False with the
// system's error number in *error when it could not; nothing has changed then.
// On Windows a file that another program holds open cannot be replaced at that moment (a virus
// scanner or an indexer reading it, a spreadsheet showing it): the replacement is tried again for
// a few seconds before it fails with the sharing error.
bool replaceFile(const QString& from, const QString& to, int* error);

// Makes the written bytes of a file, closed by whoever wrote it (QSettings), durable: fsync, and
// FlushFileBuffers on Windows, where Qt gives no C library descriptor of its files. False with
// errno set.
bool syncFileToDisk(const QString& path);

}  // namespace chronodex::fileio
