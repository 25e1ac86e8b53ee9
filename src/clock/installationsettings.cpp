/*
 * Looks up the settings path afresh on each call; a CHRONODEX_CONFIG set to empty counts as unset.
 */
#include "installationsettings.h"

#include <QStandardPaths>

QString installationSettingsPath() {
    const QString fromEnvironment = qEnvironmentVariable("CHRONODEX_CONFIG");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Chronodex/chronodex.ini");
}
