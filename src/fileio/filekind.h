#pragma once

#include <QString>

#include <sys/types.h>

namespace chronodex::fileio {

// What a path that is not a regular file is, as the object of a French sentence ("un dossier",
// "un tube nommé (FIFO)"), for the messages that refuse to read or write it.
QString fileKindName(mode_t mode);

}  // namespace chronodex::fileio
