#pragma once

#include "db/aliasstore.h"

namespace chronodex::core {

// The work of createalias: adds "QTA" and "QTA Export" when they do not exist, never changing
// one that does. Both get the driver "PARADOX", as the tool has always made them. False when
// the settings could not be read or saved; an alias saved before the failure stays.
bool createMissingAliases(db::AliasStore& aliases, const QString& dataFolder, const QString& exportFolder);

}  // namespace chronodex::core
