/*
 * Keeps the printer's name only in the settings file and reads it anew for each use, so no copy
 * held here can go stale.
 */
#include "printerchoice.h"

#include <QPrinter>
#include <QPrinterInfo>
#include <QSettings>

#include "db/installationsettings.h"

namespace chronodex::core {

namespace {
const QString kKey = QStringLiteral("Printer/Name");
}

QString configuredPrinterName() {
    const QSettings ini(db::installationSettingsPath(), QSettings::IniFormat);
    return ini.value(kKey).toString().trimmed();
}

bool setConfiguredPrinterName(const QString& name) {
    return !db::changeSettingsFile(db::installationSettingsPath(),
                                   [&name](QSettings& ini) { ini.setValue(kKey, name); });
}

void applyConfiguredPrinter(QPrinter& printer) {
    const QString name = configuredPrinterName();
    // Qt returns a null QPrinterInfo for a name it does not know, which covers a printer removed
    // since.
    if (name.isEmpty() || QPrinterInfo::printerInfo(name).isNull())
        return;
    printer.setPrinterName(name);
}

}  // namespace chronodex::core
