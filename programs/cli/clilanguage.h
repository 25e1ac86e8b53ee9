#pragma once

#include <QString>

namespace chronodex::db {
class Database;
}

// The language of chronodex-cli's own messages and counters. It is that of the installation:
// Lang_id "FR" of System.db speaks French, any other English. main() reads it before the command
// runs, from the data folder of the alias QTA when that folder holds a store; a command that opens
// the installation reads it again (a store on a server is only known then). Before any
// installation can be read (no settings file, no alias QTA, the first `init`) the messages are
// French, the suite's own language.
enum class CliLanguage { French, English };

CliLanguage cliLanguage();
void setCliLanguage(CliLanguage language);
// Reads Lang_id of System.db; leaves the language as it is when the record cannot be read.
void applyInstallationLanguage(chronodex::db::Database& database);
// Reads the language of the installation of the settings file, when its data folder is local.
void applyInstallationLanguageFromSettings();

// The text in the language of the command line.
inline QString cliText(const char* french, const char* english) {
    return QString::fromUtf8(cliLanguage() == CliLanguage::French ? french : english);
}
