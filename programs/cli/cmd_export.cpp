#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "clicommand.h"
#include "cliperiod.h"
#include "core/masterdata.h"
#include "db/aliasstore.h"
#include "db/installationsettings.h"
#include "export/payrollexport.h"

using namespace chronodex;

namespace {

struct ExportOptions {
    QString format;
    bool json = false;
    CliRangeOptions ranges;
};

// Returns an empty text when the arguments are sound, else what was wrong.
QString parseExportOptions(const QStringList& args, ExportOptions* o) {
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == "--json") {
            o->json = true;
            continue;
        }
        if (!a.startsWith("--")) {
            if (!o->format.isEmpty())
                return QStringLiteral("unexpected argument %1").arg(a);
            o->format = a;
            continue;
        }
        if (i + 1 >= args.size())
            return QStringLiteral("%1 needs a value").arg(a);
        const QString value = args[++i];
        if (cliLooksLikeOption(value))
            return QStringLiteral("« %1 » ressemble à une option et non à la valeur attendue pour %2")
                .arg(value, a);
        QString wrong;
        if (!takeRangeOption(a, value, &o->ranges, &wrong))
            return QStringLiteral("unknown option %1").arg(a);
        if (!wrong.isEmpty())
            return wrong;
    }
    if (o->format.isEmpty())
        return QStringLiteral("FORMAT is missing; one of %1").arg(exporting::payrollFormatNames().join(", "));
    const CliRangeOptions& r = o->ranges;
    const bool anyPeriod = r.branch || r.from.isValid() || r.to.isValid();
    if (anyPeriod && !(r.branch && r.from.isValid() && r.to.isValid()))
        return QStringLiteral("--branch, --from and --to go together");
    if (anyPeriod && r.from > r.to)
        return QStringLiteral("--from %1 is after --to %2")
            .arg(r.from.toString(Qt::ISODate), r.to.toString(Qt::ISODate));
    return {};
}

QJsonArray jsonArray(const QStringList& texts) {
    QJsonArray out;
    for (const QString& t : texts)
        out.append(t);
    return out;
}

}  // namespace

int runExportCommand(const QStringList& args) {
    if (args.isEmpty() || args.contains("--help")) {
        cliOut()
            << "Usage: chronodex-cli export FORMAT [--branch N --from DATE --to DATE]\n"
               "                             [--emp-from N --emp-to N --dep-from N --dep-to N] [--json]\n"
               "Writes the hours of a pay period for a payroll package into the export folder (the\n"
               "alias \"QTA Export\"), then prints the files written and the result lines.\n"
               "FORMAT: "
            << exporting::payrollFormatNames().join(", ")
            << ".\n"
               "Without --branch, --from and --to the period selection stored in System.db is used; the\n"
               "range options narrow either. Dates are YYYY-MM-DD. The pay ledger goes to the file named\n"
               "by [Export] PayLedgerFile in the settings file, else to PayLedger.TXT in the export "
               "folder.\n";
        return args.isEmpty() ? 2 : 0;
    }
    ExportOptions o;
    if (const QString wrong = parseExportOptions(args, &o); !wrong.isEmpty())
        return cliUsageError("export", wrong);
    const std::optional<exporting::PayrollFormat> format = exporting::payrollFormatFromName(o.format);
    if (!format)
        return cliUsageError("export", QStringLiteral("unknown format \"%1\"; one of %2")
                                           .arg(o.format, exporting::payrollFormatNames().join(", ")));

    db::AliasStore aliases(db::installationSettingsPath());
    if (db::DbError e = aliases.load())
        return cliFailure("export", e.message);
    core::TMasterData masterData(aliases);
    if (!masterData.tablesOpen()) {
        const QString why = masterData.lastError().message;
        return cliFailure("export", why.isEmpty() ? QStringLiteral("the alias QTA does not exist in %1; run "
                                                                   "'chronodex-cli init FOLDER' first")
                                                        .arg(aliases.settingsFile())
                                                  : why);
    }

    db::PeriodChoice selection;
    const CliRangeOptions& given = o.ranges;
    if (given.branch) {
        selection.branch = *given.branch;
        selection.firstDate = given.from;
        selection.lastDate = given.to;
    } else {
        if (!masterData.TblSystem().hasRecord())
            return cliFailure("export",
                              "System.db holds no period selection; give --branch, --from and --to");
        selection = db::PeriodChoice::fromSystemRecord(masterData.TblSystem());
    }
    selection.firstEmployee = given.empFrom.value_or(selection.firstEmployee);
    selection.lastEmployee = given.empTo.value_or(selection.lastEmployee);
    selection.firstDepartment = given.depFrom.value_or(selection.firstDepartment);
    selection.lastDepartment = given.depTo.value_or(selection.lastDepartment);
    masterData.ExportKind = exporting::paieEvolutiveVariant(*format);

    const exporting::ExportEnvironment env =
        exporting::installationExportEnvironment(aliases, masterData.dateFormat());
    const exporting::ExportResult r =
        exporting::runPayrollExport(*format, masterData.database(), selection, env);

    if (o.json) {
        QJsonObject out{{"format", exporting::payrollFormatName(*format)},
                        {"ok", r.ok()},
                        {"files", jsonArray(r.files)},
                        {"rows", r.rows},
                        {"summary", jsonArray(r.summary)}};
        if (!r.ok()) {
            out.insert("error", r.error);
            out.insert("detail", r.detail);
        }
        cliOut() << QJsonDocument(out).toJson(QJsonDocument::Indented);
    } else {
        for (const QString& file : r.files)
            cliOut() << "file: " << file << "\n";
        for (const QString& line : r.summary)
            cliOut() << line << "\n";
    }
    if (!r.ok())
        return cliFailure("export", r.detail.isEmpty() ? r.error : r.error + ": " + r.detail);
    return 0;
}
