#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

#include "db/aliasstore.h"
#include "db/dateformat.h"
#include "numbertext.h"

namespace chronodex::exporting {

// The alias whose folder receives the payroll files.
inline const QString kExportAlias = QStringLiteral("QTA Export");

// Where and how the exports write: the installation's export folder and date format, the
// workstation's separators and clock. Tests fix every part of it.
struct ExportEnvironment {
    // The export folder with exactly one "/" at its end; none when the alias is missing.
    std::optional<QString> exportFolder;
    NumberText numbers;
    db::DateFormat dateFormat;
    QDateTime now = QDateTime::currentDateTime();
    // The pay ledger's text file when an installation setting names one; otherwise the file
    // goes to the export folder.
    QString payLedgerFile;
};

// "/srv/export", "/srv/export/" and "/srv/export//" all give "/srv/export/".
QString withOneTrailingSeparator(const QString& folder);

// The export folder of the alias "QTA Export"; none when the alias is missing or names no folder.
std::optional<QString> exportFolderOfAlias(const db::AliasStore& aliases);

// Why an export has no folder to write to: the alias "QTA Export" is missing or names none.
QString missingExportAliasText();

// The installation setting [Export] PayLedgerFile of a settings file; empty when not set.
QString payLedgerFileSetting(const QString& settingsFile);

// The environment of an installation: its aliases and settings file, the given date format,
// the workstation's separators and the current time.
ExportEnvironment installationExportEnvironment(const db::AliasStore& aliases,
                                                const db::DateFormat& dateFormat);

}  // namespace chronodex::exporting
