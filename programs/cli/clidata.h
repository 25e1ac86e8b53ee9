#pragma once

#include "db/aliasstore.h"
#include "db/database.h"
#include "db/dateformat.h"

// Opens the installation's data folder through the alias QTA of the settings file, and reads
// its date format from the system record. On failure prints the error for `command` and
// returns false.
bool openInstallation(const char* command, chronodex::db::Database& db,
                      chronodex::db::DateFormat* dateFormat);
