#pragma once

#include <QFile>
#include <QString>

#include "dberror.h"

namespace chronodex::db {

// Opens a file that a program reads as its input (the settings file, a file to import, a file to
// load) for reading. Only a regular file is opened: a FIFO would hold the open until some other
// program writes into it, a device such as /dev/zero never ends, and a folder holds no lines.
// The file is opened without waiting and then looked at through its own descriptor, so that the
// file checked is the file read. The error names the file and what it is, in French.
DbError openInputFile(const QString& path, QFile* file);

// Whether `path` is missing or a regular file (through links); `why` tells what it is otherwise.
bool isMissingOrRegularFile(const QString& path, QString* why);

}  // namespace chronodex::db
