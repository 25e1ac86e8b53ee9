#pragma once

#include <QStringList>

#include "fileio/hostplatform.h"

namespace chronodex::core {

// On Windows the command prompt hands "Archive\*.dat" to a program as it is typed; a POSIX shell
// gives the files it names. On Windows an argument with * or ? in its file name becomes the files
// it matches, sorted by name, as a POSIX shell gives them; one that matches no file, an option
// ("--x=*"), and every argument on other systems stay as they are.
QStringList expandWildcards(const QStringList& arguments, fileio::HostPlatform platform = fileio::kHostPlatform);

}  // namespace chronodex::core
