#include "clilanguage.h"

#include "db/aliasstore.h"
#include "db/database.h"
#include "db/installationsettings.h"
#include "db/table.h"

using namespace chronodex;

namespace {
CliLanguage currentLanguage = CliLanguage::French;
}

CliLanguage cliLanguage() {
    return currentLanguage;
}

void setCliLanguage(CliLanguage language) {
    currentLanguage = language;
}

void applyInstallationLanguage(db::Database& database) {
    db::Table system(database, QStringLiteral("System.db"));
    if (system.open() || system.first() || system.eof())
        return;
    const QString id = system.value(QStringLiteral("Lang_id")).toText().trimmed();
    setCliLanguage(id.compare(QLatin1String("FR"), Qt::CaseInsensitive) == 0 ? CliLanguage::French
                                                                             : CliLanguage::English);
}

void applyInstallationLanguageFromSettings() {
    db::AliasStore aliases(db::installationSettingsPath());
    if (aliases.load() || !aliases.exists(QStringLiteral("QTA")))
        return;
    const QString folder = aliases.path(QStringLiteral("QTA"));
    // A server would be reached for every usage error; its language is read once the command opens it.
    if (db::Database::isServerStore(folder) || !db::Database::holdsStore(folder))
        return;
    db::Database database;
    if (database.open(folder))
        return;
    applyInstallationLanguage(database);
}
