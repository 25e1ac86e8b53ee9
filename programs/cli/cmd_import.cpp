/*
 * Reads punch data files into the database one after the other with a single ImportDataFile, and
 * reports for each how many lines were imported, refused and skipped. The files are compared with
 * the reject file before the installation is opened. The first file that fails ends the loop, yet
 * the work done up to there is still journaled and printed before the command returns its failure.
 */
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "clicommand.h"
#include "clidata.h"
#include "clilanguage.h"
#include "cliparser.h"
#include "import/importdatafile.h"
#include "tables/batchjournal.h"
#include "tables/journal.h"

using namespace chronodex;

namespace {

const char* const kUsage =
    "Usage: chronodex-cli import FILE... [--reject FILE] [--json]\n"
    "Reads punch data files into Import.DB. A line whose key is already there is refused\n"
    "and written to the reject file (Reject.dat in the current directory unless --reject\n"
    "names another), which is made anew at the first refused line of each file. A line\n"
    "that is not a punch data line, or whose key fields cannot be read, stops the import\n"
    "with an error naming the line; the rows before it are kept. The reject file may not\n"
    "be one of the files to import.\n";

}  // namespace

int runImportCommand(const QStringList& args) {
    CliParser parser(QStringLiteral("import"), QString::fromUtf8(kUsage));
    parser.addValueOption(QStringLiteral("reject"));
    parser.addFlag(QStringLiteral("json"));
    parser.setPositionals(1, -1, cliText("aucun fichier à importer", "no file to import"));
    if (const std::optional<int> status = parser.parse(args))
        return *status;
    const QStringList files = parser.positionals();
    const QString rejectPath = parser.value(QStringLiteral("reject"));
    const bool json = parser.isSet(QStringLiteral("json"));
    // Refused before anything is imported: the reject lines would overwrite the punches.
    const QString reject =
        rejectPath.isEmpty() ? QDir::current().filePath(QStringLiteral("Reject.dat")) : rejectPath;
    // One match refuses the whole command, including the files listed before it. The default name
    // is worked out above so that the check also covers a run without --reject.
    for (const QString& file : std::as_const(files))
        if (import::ImportDataFile::sameFile(file, reject))
            return cliUsageError("import", cliText("le fichier des rejets %1 est le fichier à importer %2",
                                                   "the reject file %1 is the file to import %2")
                                               .arg(reject, file));
    db::Database database;
    db::DateFormat dateFormat;
    if (!openInstallation("import", database, &dateFormat))
        return 1;

    import::ImportDataFile importer(database);
    importer.setDateSeparator(dateFormat.separator());
    // Only a path that was given is passed on; otherwise the importer uses its own default. The
    // Reject.dat path assumed in the check above has to stay equal to that default, or the check
    // would compare against the wrong file.
    if (!rejectPath.isEmpty())
        importer.setRejectFilePath(rejectPath);
    QJsonArray results;
    QString failure;
    QList<tables::BatchPart> parts;
    for (const QString& file : files) {
        // The counters and lastError() are read straight after each call and taken as the figures
        // of that file alone, so they must be copied into parts before the next call.
        const bool ok = importer.ImportData(file);
        // Added before the failure is acted on, so the file that stopped the import is journaled
        // with its counts and its error. Files after it appear neither here nor in the JSON.
        parts.append({file, importer.linesRead(), importer.imported(), importer.refused(),
                      ok ? QString() : importer.lastError()});
        if (json) {
            QJsonObject r{{"file", file},
                          {"imported", importer.imported()},
                          {"refused", importer.refused()},
                          {"skipped", importer.skipped()},
                          {"ok", ok}};
            if (!ok)
                r.insert("error", importer.lastError());
            results.append(r);
        } else {
            cliOut() << file << " ("
                     << cliText("%1 poinçons importés", "%1 punches imported").arg(importer.imported())
                     << ") (" << cliText("%1 poinçons rejetés", "%1 punches refused").arg(importer.refused())
                     << ")";
            // The text names skipped lines only when there are some; the JSON result carries the
            // count even when it is 0.
            if (importer.skipped() > 0)
                cliOut() << " (" << cliText("%1 lignes ignorées", "%1 lines skipped").arg(importer.skipped())
                         << ")";
            cliOut() << "\n";
        }
        if (!ok) {
            failure = importer.lastError();
            break;
        }
    }
    // One entry for the whole command, after the import's own commits.
    tables::Journal journal(database);
    // Reached after a failed file too, because the rows before the bad line are kept and belong in
    // the journal. When both go wrong, failure keeps the import's own error.
    if (db::DbError e = tables::recordImport(database, journal, parts); e && failure.isEmpty())
        failure = cliText("les poinçons sont importés, mais le journal n'a pu enregistrer l'importation : %1",
                          "the punches are imported, but the journal could not record the import: %1")
                      .arg(e.message);
    // The JSON of import is the list of the files' results, each with its "ok" (and "error").
    if (json)
        cliPrintJson(QJsonDocument(results));
    // Flushed before cliFailure so that the results precede the error message. A journal error has
    // no place in the JSON list and shows only in that message and the exit status.
    cliOut().flush();
    return failure.isEmpty() ? 0 : cliFailure("import", failure);
}
