#include <QJsonDocument>
#include <QJsonObject>

#include "cliclosed.h"
#include "clicommand.h"
#include "clidata.h"
#include "cliperiod.h"
#include "punch/converttopunch.h"
#include "tables/closeddates.h"

using namespace chronodex;

int runConvertCommand(const QStringList& args) {
    CliPeriodOptions options;
    int status = 0;
    if (!parsePeriodOptions("convert", args, true, &options, &status))
        return status;
    if (options.help) {
        cliOut() << "Usage: chronodex-cli convert [--branch N] [--from DATE] [--to DATE] [--emp-from N]\n"
                    "                             [--emp-to N] [--json]\n"
                    "Turns the imported punches of a branch into punch days for each work date of the\n"
                    "period before today, rebuilding each date: its punch days, tardiness and\n"
                    "department-hours records of the employee range are replaced. Options not given are\n"
                    "taken from the period selection in System.db. Dates are YYYY-MM-DD. Each date is\n"
                    "converted in one transaction.\n";
        return 0;
    }
    db::Database database;
    db::DateFormat dateFormat;
    if (!openInstallation("convert", database, &dateFormat))
        return 1;
    db::PeriodChoice period;
    if (!resolvePeriod("convert", database, options, &period, &status))
        return status;

    punch::ConvertToPunch conversion(database);
    conversion.setPeriod(period);
    const bool ok = conversion.Convert();
    if (options.json) {
        const QJsonObject o{{"branch", period.branch},
                            {"from", period.firstDate.toString(Qt::ISODate)},
                            {"to", period.lastDate.toString(Qt::ISODate)},
                            {"employeesFrom", period.firstEmployee},
                            {"employeesTo", period.lastEmployee},
                            {"punchesProcessed", conversion.groupsStarted()},
                            {"punchesRejected", conversion.rejected()},
                            {"punchDaysWritten", conversion.punchDaysWritten()},
                            {"importedPunchesRead", conversion.punchesRead()},
                            {"datesConverted", conversion.datesConverted()},
                            {"closedDatesLeft", isoDates(conversion.datesLeftClosed())},
                            {"ok", ok}};
        cliOut() << QJsonDocument(o).toJson(QJsonDocument::Indented);
    } else {
        cliOut() << "Nombre de poinçons traités : " << conversion.groupsStarted() << "\n"
                 << "Nombre de poinçons rejetés : " << conversion.rejected() << "\n"
                 << conversion.punchDaysWritten() << " punch days written for " << conversion.datesConverted()
                 << " work dates of branch " << period.branch << "\n";
    }
    cliOut().flush();
    if (!ok)
        return cliFailure("convert", conversion.lastError());
    return reportClosedDatesLeft("convert", conversion.datesLeftClosed(), conversion.datesWorked() > 0);
}
