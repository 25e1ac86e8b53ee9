#include <QJsonDocument>
#include <QJsonObject>

#include "cliclosed.h"
#include "clicommand.h"
#include "clidata.h"
#include "cliperiod.h"
#include "punch/authorisation.h"

using namespace chronodex;

int runAuthoriseCommand(const QStringList& args) {
    CliPeriodOptions options;
    int status = 0;
    if (!parsePeriodOptions("authorise", args, false, &options, &status))
        return status;
    if (options.help) {
        cliOut() << "Usage: chronodex-cli authorise [--branch N] [--from DATE] [--to DATE] [--json]\n"
                    "Applies the supervisors' transactions keyed in at the clock to the punch days of the\n"
                    "period and recalculates each day changed, when the first model of the branch asks for\n"
                    "it (CAuthorisation). Records that cannot be applied are marked \"E\". Options not\n"
                    "given are taken from the period selection in System.db. Dates are YYYY-MM-DD.\n";
        return 0;
    }
    db::Database database;
    db::DateFormat dateFormat;
    if (!openInstallation("authorise", database, &dateFormat))
        return 1;
    db::PeriodChoice period;
    if (!resolvePeriod("authorise", database, options, &period, &status))
        return status;

    punch::Authorisation pass(database);
    pass.setPeriod(period);
    const bool ok = pass.Calculate();
    if (options.json) {
        const QJsonObject o{{"branch", period.branch},
                            {"from", period.firstDate.toString(Qt::ISODate)},
                            {"to", period.lastDate.toString(Qt::ISODate)},
                            {"wanted", pass.wanted()},
                            {"recordsRead", pass.recordsRead()},
                            {"applied", pass.applied()},
                            {"rejected", pass.rejected()},
                            {"outsidePeriod", pass.outsidePeriod()},
                            {"closedDatesLeft", isoDates(pass.datesLeftClosed())},
                            {"ok", ok}};
        cliOut() << QJsonDocument(o).toJson(QJsonDocument::Indented);
    } else if (ok && !pass.wanted()) {
        cliOut() << "The first model of branch " << period.branch
                 << " does not ask for the authorisation pass (CAuthorisation): nothing applied\n";
    } else {
        cliOut() << pass.applied() << " authorisation records applied, " << pass.rejected()
                 << " marked \"E\", " << pass.outsidePeriod() << " belonging to the days around the period\n";
    }
    cliOut().flush();
    if (!ok)
        return cliFailure("authorise", pass.lastError());
    return reportClosedDatesLeft("authorise", pass.datesLeftClosed(), pass.applied() + pass.rejected() > 0);
}
