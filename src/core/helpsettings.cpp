/*
 * Both functions look up their key in the Help section of the installation's INI file and trim it,
 * so a missing or blank entry comes back empty.
 */
#include "helpsettings.h"

#include <QSettings>

#include "db/installationsettings.h"

namespace chronodex::core {

namespace {
QString setting(const char* key) {
    QSettings ini(db::installationSettingsPath(), QSettings::IniFormat);
    return ini.value(QLatin1String("Help/") + QLatin1String(key)).toString().trimmed();
}
}  // namespace

QString helpWebsite() {
    return setting("Website");
}

QString helpEmail() {
    return setting("Email");
}

}  // namespace chronodex::core
