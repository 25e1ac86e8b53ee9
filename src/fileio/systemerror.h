#pragma once

#include <QString>

namespace chronodex::fileio {

// The reason of a failed system call in words a clerk understands, in French ("le disque est
// plein" for ENOSPC); the C library's own text for the rare others.
QString systemErrorText(int error);

}  // namespace chronodex::fileio
