#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "clicommand.h"
#include "clilanguage.h"
#include "cliparser.h"
#include "cliperiod.h"
#include "core/masterdata.h"
#include "db/aliasstore.h"
#include "db/installationsettings.h"
#include "export/payrollexport.h"

using namespace chronodex;

namespace {

QJsonArray jsonArray(const QStringList& texts) {
    QJsonArray out;
    for (const QString& t : texts)
        out.append(t);
    return out;
}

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
               "export folder.\n");
}

}  // namespace

int runExportCommand(const QStringList& args) {
    CliParser parser(QStringLiteral("export"), usage());
    addSelectionOptions(parser, CliEmployees | CliDepartments);
    parser.addFlag(QStringLiteral("json"));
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
    if (!format)
        return cliUsageError("export",
                             cliText("format inconnu « %1 » ; l'un de %2", "unknown format \"%1\"; one of %2")
                                 .arg(formatName, exporting::payrollFormatNames().join(", ")));

    db::AliasStore aliases(db::installationSettingsPath());
    if (db::DbError e = aliases.load())
        return cliFailure("export", e.message);
    core::TMasterData masterData(aliases);
    if (!masterData.tablesOpen()) {
        const QString why = masterData.lastError().message;
        return cliFailure("export", why.isEmpty()
                                        ? cliText("l'alias QTA n'existe pas dans %1 ; lancez d'abord "
                                                  "« chronodex-cli init DOSSIER »",
                                                  "the alias QTA does not exist in %1; run "
                                                  "'chronodex-cli init FOLDER' first")
                                              .arg(aliases.settingsFile())
                                        : why);
    }
    applyInstallationLanguage(masterData.database());
    QList<db::PeriodChoice> choices;
    if (const std::optional<int> status =
            resolveSelection("export", masterData.database(), options, &choices))
        return *status;
    if (choices.size() > 1)
        return cliUsageError("export",
                             cliText("plusieurs succursales ont des dates de travail : donnez --branch",
                                     "several branches have work dates: give --branch"));
    if (choices.isEmpty())
        return cliFailure("export", cliText("aucune date de travail à exporter", "no work date to export"));
    const db::PeriodChoice selection = choices.first();
    masterData.ExportKind = exporting::paieEvolutiveVariant(*format);

    const exporting::ExportEnvironment env =
        exporting::installationExportEnvironment(aliases, masterData.dateFormat());
    const exporting::ExportResult r =
        exporting::runPayrollExport(*format, masterData.database(), selection, env);

    if (json) {
        QJsonObject out{{"format", exporting::payrollFormatName(*format)},
                        {"ok", r.ok()},
                        {"selection", selectionJson(selection, options.stored)},
                        {"files", jsonArray(r.files)},
                        {"rows", r.rows},
                        {"summary", jsonArray(r.summary)}};
        if (!r.ok()) {
            out.insert("error", r.detail.isEmpty() ? r.error : r.error + ": " + r.detail);
            out.insert("detail", r.detail);
        }
        cliPrintJson(out);
    } else {
        cliOut() << selectionText(selection, options.stored) << "\n";
        for (const QString& file : r.files)
            cliOut() << cliText("fichier : ", "file: ") << file << "\n";
        for (const QString& line : r.summary)
            cliOut() << line << "\n";
    }
    if (!r.ok())
        return cliFailure("export", r.detail.isEmpty() ? r.error : r.error + ": " + r.detail);
    return 0;
}
