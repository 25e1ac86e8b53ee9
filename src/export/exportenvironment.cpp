#include "exportenvironment.h"

#include <QDir>
#include <QSettings>

#include "db/installationsettings.h"

namespace chronodex::exporting {

QString withOneTrailingSeparator(const QString& folder) {
    QString out = QDir::fromNativeSeparators(folder);
    // Stripping all separators before adding one also handles the root: "/" becomes empty and then
    // "/" again.
    while (out.endsWith(QLatin1Char('/')))
        out.chop(1);
    return out + QLatin1Char('/');
}

std::optional<QString> exportFolderOfAlias(const db::AliasStore& aliases) {
    if (!aliases.exists(kExportAlias))
        return std::nullopt;
    const QString path = aliases.path(kExportAlias).trimmed();
    // An alias without a folder would send the files to whatever the current directory is.
    if (path.isEmpty())
        return std::nullopt;
    return withOneTrailingSeparator(path);
}

QString missingExportAliasText() {
    return QStringLiteral("l'alias %1 n'existe pas ou ne désigne aucun dossier").arg(kExportAlias);
}

QString payLedgerFileSetting(const QString& settingsFile) {
    // A settings file that cannot be read (or is no regular file) sets nothing: the default stands.
    QString file;
    static_cast<void>(db::readSettingsFile(settingsFile, [&file](QSettings& ini) {
        file = ini.value(QStringLiteral("Export/PayLedgerFile")).toString().trimmed();
    }));
    return file;
}

ExportEnvironment installationExportEnvironment(const db::AliasStore& aliases,
                                                const db::DateFormat& dateFormat) {
    // The number format and the clock keep their defaults. The time is taken once, here, so all
    // headers of an export carry the same one.
    ExportEnvironment env;
    env.exportFolder = exportFolderOfAlias(aliases);
    env.dateFormat = dateFormat;
    env.payLedgerFile = payLedgerFileSetting(aliases.settingsFile());
    return env;
}

}  // namespace chronodex::exporting
