#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include "fileio/hostplatform.h"

namespace chronodex::clock {

// Maps the clock table's port names ("COM1" ...) to this system's devices. The [Ports]
// section of the installation settings lists them (COM1=/dev/ttyUSB0); names compare
// without regard to case. An unlisted COMn is the n-th on-board port: /dev/ttyS<n-1>, and on
// Windows the port COMn itself, so that a Windows installation needs no [Ports] at all.
class PortNameMap {
public:
    explicit PortNameMap(fileio::HostPlatform platform = fileio::kHostPlatform) : m_platform(platform) {}
    // Reads the [Ports] section of an INI file; a missing file gives the defaults only.
    static PortNameMap fromSettingsFile(const QString& path,
                                        fileio::HostPlatform platform = fileio::kHostPlatform);
    // The map of the installation's settings file.
    static PortNameMap fromInstallation();

    void set(const QString& name, const QString& device);
    QString deviceFor(const QString& name) const;
    // The names listed in the settings, in upper case and sorted.
    QStringList names() const;
    // The clock table's name of a device: the listed name that maps to it, else COMn for the
    // on-board port (/dev/ttyS<n-1>, or COMn and \\.\COMn on Windows); empty when it has none.
    QString nameForDevice(const QString& device) const;
    // The device of port number `port` (0 = COM1).
    QString deviceForPort(int port) const;

private:
    fileio::HostPlatform m_platform;
    QHash<QString, QString> m_devices;  // key: upper-case name
};

}  // namespace chronodex::clock
