/*
 * Reads and writes one settings key holding the printer's name, and applies that name to a
 * QPrinter just before use.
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
    // A settings file that cannot be read (or is no regular file) names no printer.
    QString name;
    // The result can be dropped because a failed read leaves the name empty, the same as no
    // choice.
    static_cast<void>(db::readSettingsFile(db::installationSettingsPath(), [&name](QSettings& ini) {
        name = ini.value(kKey).toString().trimmed();
    }));
    return name;
}

bool setConfiguredPrinterName(const QString& name) {
    return !db::changeSettingsFile(db::installationSettingsPath(),
                                   [&name](QSettings& ini) { ini.setValue(kKey, name); });
}

void applyConfiguredPrinter(QPrinter& printer) {
    const QString name = configuredPrinterName();
    // A name that matches no installed printer gives a null QPrinterInfo.
    if (name.isEmpty() || QPrinterInfo::printerInfo(name).isNull())
        return;
    printer.setPrinterName(name);
}

}  // namespace chronodex::core
