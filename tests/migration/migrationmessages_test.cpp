/*
 * Feeds notParadox() texts from the Paradox library and compares each result with the whole French
 * sentence, so any leftover English, or a lost file type number, fails the case.
 */
#include <gtest/gtest.h>

#include "migration/migrationmessages.h"

namespace messages = chronodex::migration::messages;

// The Paradox library's own English text reached the French migration window.
TEST(MigrationMessages, AFileThatIsNoParadoxTableIsSaidInFrench) {
    struct Case {
        const char* libraryText;
        // Decoded as UTF-8 for its accents, whereas libraryText is read as Latin-1.
        const char* shown;
    };
    for (const Case& c : {
             Case{"", "ce n'est pas une table Paradox lisible"},
             Case{"Paradox file has unknown file type (32).",
                  "ce n'est pas une table Paradox lisible (le fichier n'est pas une table de données : "
                  "type de fichier 32)"},
             Case{"Could not read header from paradox file.", "ce n'est pas une table Paradox lisible"},
         })
        EXPECT_EQ(messages::notParadox(QString::fromLatin1(c.libraryText)), QString::fromUtf8(c.shown))
            << c.libraryText;
}
