#pragma once

#include <QList>
#include <optional>

#include "core/masterdata.h"
#include "db/aliasstore.h"
#include "db/database.h"
#include "db/dateformat.h"
#include "db/periodchoice.h"

// Opens the installation's data folder through the alias QTA of the settings file, and reads
// its date format from the system record. On failure prints the error for `command` and
// returns false.
bool openInstallation(const char* command, chronodex::db::Database& db,
                      chronodex::db::DateFormat* dateFormat);

// After the shared data module was built on `aliases`: when it could not open the installation's
// tables, prints why for `command` (the missing alias QTA when the module says nothing) and
// returns the failure status; otherwise sets the command line's language from the installation.
std::optional<int> masterDataProblem(const char* command, const chronodex::db::AliasStore& aliases,
                                     chronodex::core::TMasterData& masterData);

// A command that writes one branch's file: refuses several branches with work dates as a usage
// error, so that the clerk names the branch.
std::optional<int> refuseSeveralBranches(const char* command, const QList<chronodex::db::PeriodChoice>& choices);
