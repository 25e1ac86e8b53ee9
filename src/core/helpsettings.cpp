#include "helpsettings.h"

#include <QSettings>

#include "db/installationsettings.h"

namespace chronodex::core {

namespace {
QString setting(const char* key) {
    // A settings file that cannot be read (or is no regular file) sets nothing: the default stands.
    QString value;
    static_cast<void>(db::readSettingsFile(db::installationSettingsPath(), [&](QSettings& ini) {
        value = ini.value(QLatin1String("Help/") + QLatin1String(key)).toString().trimmed();
    }));
    return value;
}
}  // namespace

QString helpWebsite() {
    return setting("Website");
}

QString helpEmail() {
    return setting("Email");
}

}  // namespace chronodex::core
