/*
 * Loads the alias store, then adds and saves each of two fixed aliases that is absent.
 */
#include "aliascreation.h"

namespace chronodex::core {

bool createMissingAliases(db::AliasStore& aliases, const QString& dataFolder, const QString& exportFolder) {
    // load() and save() return an error that tests true on failure. Stopping here keeps an unread
    // store from being saved over.
    if (aliases.load())
        return false;
    const std::pair<QString, QString> wanted[] = {{QStringLiteral("QTA"), dataFolder},
                                                  {QStringLiteral("QTA Export"), exportFolder}};
    for (const auto& [name, folder] : wanted) {
        if (aliases.exists(name))
            continue;
        aliases.addStandardAlias(name, folder, QStringLiteral("PARADOX"));
        if (aliases.save())
            return false;
    }
    return true;
}

}  // namespace chronodex::core
