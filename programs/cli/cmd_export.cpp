/*
 * Exports the hours of one branch and one pay period to the files of a payroll package. Once the
 * options and the format name are checked, a TMasterData made from the loaded aliases supplies the
 * database and the date format, and one period selection is resolved against it. The order after
 * that matters: look for hours changed since their last export, run the export, journal it, then
 * print the result. Trouble in the last stages is held back until the output is printed and only
 * then becomes the exit status.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "clicommand.h"
#include "clidata.h"
#include "clilanguage.h"
#include "cliparser.h"
#include "cliperiod.h"
#include "core/masterdata.h"
#include "db/aliasstore.h"
#include "db/installationsettings.h"
#include "export/payrollexport.h"
#include "tables/exportjournal.h"
#include "tables/journal.h"

using namespace chronodex;

namespace {

// Keeps the order of the texts, so the "files" and "sha256" arrays can be matched by position. An
// empty list gives an empty array, not a missing key.
QJsonArray jsonArray(const QStringList& texts) {
    QJsonArray out;
    for (const QString& t : texts)
        out.append(t);
    return out;
}

// Put together at run time because the format names come from payrollFormatNames(). The same list
// feeds the messages for a missing and an unknown format, so the three cannot disagree.
QString usage() {
    return QStringLiteral(
               "Usage: chronodex-cli export FORMAT [--branch N] [--from DATE] [--to DATE]\n"
               "                             [--emp-from N] [--emp-to N] [--dep-from N] [--dep-to N]\n"
               "                             [--stored-selection] [--json]\n"
               "Writes the hours of a pay period for a payroll package into the export folder (the\n"
               "alias \"QTA Export\"), then prints the selection used, the files written and the result\n"
               "lines. FORMAT: ") +
           exporting::payrollFormatNames().join(", ") +
           QStringLiteral(
               ".\n"
               "An option not given stands for its whole range: the installation's one branch (give\n"
               "--branch when there are several), every employee and department, the dates from the\n"
               "first to the last work date of the branch. --stored-selection starts from the period\n"
               "selection stored in System.db instead. Dates are YYYY-MM-DD. The pay ledger goes to the\n"
               "file named by [Export] PayLedgerFile in the settings file, else to PayLedger.TXT in the\n"
               "export folder.\n"
               "Dates whose hours changed after they were last exported are named on stderr (and in\n"
               "--json as \"changedSinceExport\") before the export is written. Each export is\n"
               "recorded in the journal with its files and their SHA-256.\n");
}

}  // namespace

int runExportCommand(const QStringList& args) {
    CliParser parser(QStringLiteral("export"), usage());
    addSelectionOptions(parser, CliEmployees | CliDepartments);
    parser.addFlag(QStringLiteral("json"));
    // Exactly one positional, so the first() below has an element once parse() has let the command
    // go on.
    parser.setPositionals(1, 1,
                          cliText("il manque le FORMAT ; l'un de %1", "FORMAT is missing; one of %1")
                              .arg(exporting::payrollFormatNames().join(", ")));
    if (const std::optional<int> status = parser.parse(args))
        return *status;
    core::SelectionOptions options;
    if (const std::optional<int> status = readSelectionOptions(parser, &options))
        return *status;
    const bool json = parser.isSet(QStringLiteral("json"));
    const QString formatName = parser.positionals().first();
    const std::optional<exporting::PayrollFormat> format = exporting::payrollFormatFromName(formatName);
    // Settled before the settings file is read, so a mistyped format is reported even where no
    // installation can be opened. The later uses of *format depend on this return.
    if (!format)
        return cliUsageError("export",
                             cliText("format inconnu « %1 » ; l'un de %2", "unknown format \"%1\"; one of %2")
                                 .arg(formatName, exporting::payrollFormatNames().join(", ")));

    // Loaded before anything is built on it: the master data, the check by masterDataProblem and
    // the export environment all take this same store.
    db::AliasStore aliases(db::installationSettingsPath());
    if (db::DbError e = aliases.load())
        return cliFailure("export", e.message);
    core::TMasterData masterData(aliases);
    if (const std::optional<int> status = masterDataProblem("export", aliases, masterData))
        return *status;
    QList<db::PeriodChoice> choices;
    if (const std::optional<int> status =
            resolveSelection("export", masterData.database(), options, &choices))
        return *status;
    // One run exports one branch. Several choices are refused here and an empty list just below,
    // which leaves exactly one for choices.first().
    if (const std::optional<int> status = refuseSeveralBranches("export", choices))
        return *status;
    if (choices.isEmpty())
        return cliFailure("export", cliText("aucune date de travail à exporter", "no work date to export"));
    const db::PeriodChoice selection = choices.first();
    masterData.ExportKind = exporting::paieEvolutiveVariant(*format);

    const exporting::ExportEnvironment env =
        exporting::installationExportEnvironment(aliases, masterData.dateFormat());
    // Asked before the export runs and is journaled, because the question concerns the export made
    // before this one. Only the branch and the dates are passed, so an employee or department
    // range does not narrow the answer.
    tables::ChangesSinceExport changes;
    if (db::DbError e = tables::changesSinceExport(masterData.database(), selection.branch,
                                                   selection.firstDate, selection.lastDate, &changes))
        return cliFailure("export", e.message);
    const QString changedText = tables::changesSinceExportText(changes, masterData.dateFormat());
    // A warning only: the export goes ahead. It goes to stderr so that the JSON on standard output
    // stays parsable, and the same text is repeated there under "changedSinceExport".
    if (!changedText.isEmpty())
        cliErr() << "chronodex-cli export: " << changedText << Qt::endl;
    const exporting::ExportResult r =
        exporting::runPayrollExport(*format, masterData.database(), selection, env);
    // Files in place (a refused Sage row leaves the rows before it placed) are journaled.
    QString journalError;
    // r.ok() is deliberately not part of the test, since a failed export may still have left
    // files. The sizes must agree because the record pairs files and checksums by position: two
    // files with one checksum are not journaled.
    if (!r.stopped && !r.files.isEmpty() && r.checksums.size() == r.files.size()) {
        tables::Journal journal(masterData.database());
        // Filled by position, so the values must stay in the order in which tables::ExportRecord
        // declares its fields.
        const tables::ExportRecord record{exporting::payrollFormatName(*format),
                                          selection.branch,
                                          selection.firstDate,
                                          selection.lastDate,
                                          r.rows,
                                          r.files,
                                          r.checksums};
        // The files already exist at this point, so a journal error does not return at once. It is
        // kept in journalError, the results are still printed, and the command fails at the end.
        if (db::DbError e = tables::recordExport(masterData.database(), journal, record))
            journalError = cliText("les fichiers sont écrits, mais le journal n'a pu l'enregistrer : %1",
                                   "the files are written, but the journal could not record it: %1")
                               .arg(e.message);
    }

    if (json) {
        QJsonObject out{{"format", exporting::payrollFormatName(*format)},
                        {"ok", r.ok()},
                        {"selection", selectionJson(selection, options.stored)},
                        {"files", jsonArray(r.files)},
                        {"sha256", jsonArray(r.checksums)},
                        {"rows", r.rows},
                        {"summary", jsonArray(r.summary)}};
        if (!changedText.isEmpty())
            out.insert("changedSinceExport",
                       QJsonObject{{"text", changedText},
                                   {"employees", changes.employees},
                                   {"batches", changes.batches},
                                   {"exportedAt", changes.exportedAt.toString(Qt::ISODate)}});
        if (!journalError.isEmpty())
            out.insert("journalError", journalError);
        if (!r.ok()) {
            // "error" holds the whole message: an error E with a detail D gives "E: D", and E
            // alone when there is no detail. The detail is also given separately for callers that
            // want only that part.
            out.insert("error", r.detail.isEmpty() ? r.error : r.error + ": " + r.detail);
            out.insert("detail", r.detail);
        }
        cliPrintJson(out);
    } else {
        cliOut() << selectionText(selection, options.stored) << "\n";
        // value(i) returns an empty string past the end of the list, so a file without a checksum
        // is still listed, with nothing after "SHA-256".
        for (qsizetype i = 0; i < r.files.size(); ++i)
            cliOut() << cliText("fichier : ", "file: ") << r.files[i] << " (SHA-256 " << r.checksums.value(i)
                     << ")\n";
        for (const QString& line : r.summary)
            cliOut() << line << "\n";
    }
    // Checked after printing, so a failed export still shows the files it left behind. When the
    // export and the journal both failed, this message is the one reported here, and the JSON
    // carries both.
    if (!r.ok())
        return cliFailure("export", r.detail.isEmpty() ? r.error : r.error + ": " + r.detail);
    if (!journalError.isEmpty())
        return cliFailure("export", journalError);
    return 0;
}
