#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "clicommand.h"
#include "clidata.h"
#include "cliperiod.h"
#include "punch/revue.h"

using namespace chronodex;

namespace {

constexpr const char* kCommand = "worklist";

}  // namespace

int runWorklistCommand(const QStringList& args) {
    CliPeriodOptions options;
    int status = 0;
    if (!parsePeriodOptions(kCommand, args, true, &options, &status))
        return status;
    if (options.help) {
        cliOut()
            << "Usage: chronodex-cli worklist [--branch N] [--from DATE] [--to DATE] [--emp-from N]\n"
               "                              [--emp-to N] [--json]\n"
               "Lists the punch days of the period that need a look, one line a day with its reasons:\n"
               "a missing punch, lateness, a day longer than the longest day of System.db (Hrs_max,\n"
               "decimal hours; blank or 0: none), an imported punch marked \"E\", a hand correction that\n"
               "a reconversion would replace. Options not given are taken from the period selection in\n"
               "System.db. Dates are YYYY-MM-DD.\n";
        return 0;
    }
    db::Database database;
    db::DateFormat dateFormat;
    if (!openInstallation(kCommand, database, &dateFormat))
        return 1;
    db::PeriodChoice period;
    if (!resolvePeriod(kCommand, database, options, &period, &status))
        return status;

    punch::Revue revue(database);
    revue.setPeriod(period);
    if (!revue.run())
        return cliFailure(kCommand, revue.lastError());
    if (options.json) {
        QJsonArray lines;
        for (const punch::RevueLine& line : revue.lines()) {
            QJsonArray reasons;
            for (punch::RevueReason r : line.reasons)
                reasons.append(punch::revueReasonName(r));
            lines.append(QJsonObject{{"date", line.date.toString(Qt::ISODate)},
                                     {"employee", line.employee},
                                     {"card", line.card},
                                     {"name", line.name},
                                     {"reasons", reasons}});
        }
        cliOut() << QJsonDocument(QJsonObject{{"branch", period.branch},
                                              {"from", period.firstDate.toString(Qt::ISODate)},
                                              {"to", period.lastDate.toString(Qt::ISODate)},
                                              {"days", lines}})
                        .toJson(QJsonDocument::Indented);
    } else {
        for (const punch::RevueLine& line : revue.lines()) {
            QStringList reasons;
            for (punch::RevueReason r : line.reasons)
                reasons << punch::revueReasonText(r, true);
            cliOut() << line.date.toString(Qt::ISODate) << "  employee " << line.employee << "  card "
                     << line.card << (line.name.isEmpty() ? QString() : "  " + line.name) << ": "
                     << reasons.join("; ") << "\n";
        }
        cliOut() << revue.lines().size() << " days to look at\n";
    }
    cliOut().flush();
    return 0;
}
