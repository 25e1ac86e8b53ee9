/*
 * Translates between the clock table's port names and device names in both directions. Listed
 * entries are looked up first; a COMn without a usable entry is computed from its number according
 * to the platform. Names are trimmed and put in upper case both when stored and when looked up, so
 * the two must stay in step.
 */
#include "portnamemap.h"

#include <QSettings>

#include "db/installationsettings.h"

namespace chronodex::clock {

PortNameMap PortNameMap::fromSettingsFile(const QString& path, fileio::HostPlatform platform) {
    PortNameMap map(platform);
    // A settings file that cannot be read (or is no regular file) maps no port: the names stand.
    static_cast<void>(db::readSettingsFile(path, [&map](QSettings& settings) {
        settings.beginGroup(QStringLiteral("Ports"));
        for (const QString& key : settings.childKeys())
            map.set(key, settings.value(key).toString());
        settings.endGroup();
    }));
    return map;
}

PortNameMap PortNameMap::fromInstallation() {
    return fromSettingsFile(chronodex::db::installationSettingsPath());
}

void PortNameMap::set(const QString& name, const QString& device) {
    m_devices.insert(name.trimmed().toUpper(), device.trimmed());
}

// An entry with an empty device counts as unlisted and falls through to the computed name.
// Unlisted "com3" becomes /dev/ttyS2, or COM3 on Windows, while "COM0" and "LPT1" give an empty
// string.
QString PortNameMap::deviceFor(const QString& name) const {
    const QString key = name.trimmed().toUpper();
    const auto found = m_devices.constFind(key);
    if (found != m_devices.constEnd() && !found->isEmpty())
        return *found;
    bool numeric = false;
    const int number = key.startsWith(QLatin1String("COM")) ? key.mid(3).toInt(&numeric) : 0;
    if (!numeric || number < 1)
        return QString();
    return m_platform == fileio::HostPlatform::Windows ? QStringLiteral("COM%1").arg(number)
                                                         : QStringLiteral("/dev/ttyS%1").arg(number - 1);
}

QString PortNameMap::deviceForPort(int port) const {
    // Port numbers start at 0 and names at 1, so port 0 looks up COM1 and still honours a listed
    // device for it.
    return deviceFor(QStringLiteral("COM%1").arg(port + 1));
}

QStringList PortNameMap::names() const {
    QStringList names = m_devices.keys();
    // QHash has no fixed order; sorting makes nameForDevice() choose the same name each time when
    // two names share a device. The order is by text, so COM10 comes before COM2.
    names.sort();
    return names;
}

QString PortNameMap::nameForDevice(const QString& device) const {
    for (const QString& name : names())
        if (m_devices.value(name) == device)
            return name;
    bool numeric = false;
    if (m_platform == fileio::HostPlatform::Windows) {
        // Windows names a port COMn, and COM10 on reaches it only as \\.\COM10.
        QString port = device.trimmed().toUpper();
        if (port.startsWith(QLatin1String("\\\\.\\")))
            port = port.mid(4);
        const int number = port.startsWith(QLatin1String("COM")) ? port.mid(3).toInt(&numeric) : 0;
        return numeric && number >= 1 ? QStringLiteral("COM%1").arg(number) : QString();
    }
    static const QString onBoard = QStringLiteral("/dev/ttyS");
    // The inverse of deviceFor(): /dev/ttyS0 gives COM1. An unlisted /dev/ttyUSB0 lacks the prefix
    // and gives an empty name.
    const int number = device.startsWith(onBoard) ? device.mid(onBoard.size()).toInt(&numeric) : -1;
    return numeric && number >= 0 ? QStringLiteral("COM%1").arg(number + 1) : QString();
}

}  // namespace chronodex::clock
