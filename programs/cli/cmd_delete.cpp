#include <QJsonDocument>
#include <QJsonObject>

#include "cliclosed.h"
#include "clicommand.h"
#include "clidata.h"
#include "cliperiod.h"
#include "punch/deletepunch.h"

using namespace chronodex;

int runDeleteCommand(const QStringList& args) {
    CliPeriodOptions options;
    int status = 0;
    if (!parsePeriodOptions("delete", args, false, &options, &status))
        return status;
    if (options.help) {
        cliOut() << "Usage: chronodex-cli delete [--branch N] [--from DATE] [--to DATE] [--json]\n"
                    "Deletes the punch days and the imported records (punches and supervisors'\n"
                    "transactions) of a branch whose work date lies in the period; tardiness and\n"
                    "department-hours records stay. Options not given are taken from the period selection\n"
                    "in System.db. Dates are YYYY-MM-DD. There is no further question. Each work date is\n"
                    "deleted whole, and dates are committed in batches: a failure or a killed run leaves\n"
                    "the dates done deleted and the later ones untouched.\n";
        return 0;
    }
    db::Database database;
    db::DateFormat dateFormat;
    if (!openInstallation("delete", database, &dateFormat))
        return 1;
    db::PeriodChoice period;
    if (!resolvePeriod("delete", database, options, &period, &status))
        return status;

    punch::DeletePunch deletion(database);
    deletion.setPeriod(period);
    if (!deletion.run()) {
        // Dates are deleted whole and committed in batches: those done before the failure stay done.
        if (!deletion.datesDeleted().isEmpty())
            cliErr() << "delete: " << deletion.punchDaysDeleted() << " punch days and "
                     << deletion.importsDeleted() << " imported records of "
                     << deletion.datesDeleted().first().toString(Qt::ISODate) << " to "
                     << deletion.datesDeleted().last().toString(Qt::ISODate)
                     << " were deleted before the failure; the later dates are untouched\n";
        return cliFailure("delete", deletion.lastError());
    }
    if (options.json) {
        const QJsonObject o{{"branch", period.branch},
                            {"from", period.firstDate.toString(Qt::ISODate)},
                            {"to", period.lastDate.toString(Qt::ISODate)},
                            {"punchDaysDeleted", deletion.punchDaysDeleted()},
                            {"importedRecordsDeleted", deletion.importsDeleted()},
                            {"closedDatesLeft", isoDates(deletion.datesLeftClosed())}};
        cliOut() << QJsonDocument(o).toJson(QJsonDocument::Indented);
    } else {
        cliOut() << deletion.resultText() << "\n"
                 << deletion.importsDeleted() << " imported records deleted\n";
    }
    cliOut().flush();
    return reportClosedDatesLeft("delete", deletion.datesLeftClosed(), !deletion.datesDeleted().isEmpty());
}
