#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "clicommand.h"
#include "clidata.h"
#include "import/importdatafile.h"

using namespace chronodex;

int runImportCommand(const QStringList& args) {
    if (args.isEmpty() || args.contains("--help")) {
        cliOut() << "Usage: chronodex-cli import FILE... [--reject FILE] [--json]\n"
                    "Reads punch data files into Import.DB. A line whose key is already there is refused\n"
                    "and written to the reject file (Reject.dat in the current directory unless --reject\n"
                    "names another), which is made anew at the first refused line of each file. A line\n"
                    "that is not a punch data line, or whose key fields cannot be read, stops the import\n"
                    "with an error naming the line; the rows before it are kept. The reject file may not\n"
                    "be one of the files to import.\n";
        return args.isEmpty() ? 2 : 0;
    }
    QStringList files;
    QString rejectPath;
    bool json = false;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == "--json") {
            json = true;
        } else if (args[i] == "--reject") {
            if (++i >= args.size())
                return cliUsageError("import", "--reject needs a file name");
            if (cliLooksLikeOption(args[i]))
                return cliOptionLikeValue("import", "--reject", args[i]);
            rejectPath = args[i];
        } else if (args[i].startsWith("--")) {
            return cliUsageError("import", QStringLiteral("unknown option %1").arg(args[i]));
        } else {
            files.append(args[i]);
        }
    }
    if (files.isEmpty())
        return cliUsageError("import", "no file to import");
    // Refused before anything is imported: the reject lines would overwrite the punches.
    const QString reject =
        rejectPath.isEmpty() ? QDir::current().filePath(QStringLiteral("Reject.dat")) : rejectPath;
    for (const QString& file : std::as_const(files))
        if (import::ImportDataFile::sameFile(file, reject))
            return cliUsageError(
                "import", QStringLiteral("the reject file %1 is the file to import %2").arg(reject, file));
    db::Database database;
    db::DateFormat dateFormat;
    if (!openInstallation("import", database, &dateFormat))
        return 1;

    import::ImportDataFile importer(database);
    importer.setDateSeparator(dateFormat.separator());
    if (!rejectPath.isEmpty())
        importer.setRejectFilePath(rejectPath);
    QJsonArray results;
    QString failure;
    for (const QString& file : files) {
        const bool ok = importer.ImportData(file);
        if (json) {
            results.append(QJsonObject{{"file", file},
                                       {"imported", importer.imported()},
                                       {"refused", importer.refused()},
                                       {"skipped", importer.skipped()},
                                       {"ok", ok}});
        } else {
            cliOut() << file << " (" << importer.importedText() << ") (" << importer.refusedText() << ")";
            if (importer.skipped() > 0)
                cliOut() << " (" << importer.skipped() << " lines skipped)";
            cliOut() << "\n";
        }
        if (!ok) {
            failure = importer.lastError();
            break;
        }
    }
    if (json)
        cliOut() << QJsonDocument(results).toJson(QJsonDocument::Indented);
    cliOut().flush();
    return failure.isEmpty() ? 0 : cliFailure("import", failure);
}
