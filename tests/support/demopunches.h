#pragma once

// Shared by the procedure window tests: the demo installation's punch data files imported into
// Import.DB, as the clocks' polling would have left them. Tests that include it link
// chronodex_import.
#include <QDir>

#include "db/database.h"
#include "import/importdatafile.h"

namespace chronodex::testing {

inline bool importDemoPunches(db::Database& db, const QString& dataFolder) {
    import::ImportDataFile importer(db);
    importer.setRejectFilePath(QDir(dataFolder).filePath("Reject.dat"));
    const QDir archive(QDir(dataFolder).filePath("Archive"));
    const QStringList files = archive.entryList({"*.dat"}, QDir::Files, QDir::Name);
    for (const QString& name : files)
        if (!importer.ImportData(archive.filePath(name)))
            return false;
    return !files.isEmpty();
}

}  // namespace chronodex::testing
