#include <QJsonArray>
#include <QJsonObject>

#include "cliclosed.h"
#include "clicommand.h"
#include "clidata.h"
#include "clilanguage.h"
#include "cliparser.h"
#include "cliperiod.h"
#include "punch/authorisation.h"

using namespace chronodex;

namespace {

const char* const kUsage =
    "Usage: chronodex-cli authorise [--branch N] [--from DATE] [--to DATE] [--stored-selection] [--json]\n"
    "Applies the supervisors' transactions keyed in at the clock to the punch days of the period and\n"
    "recalculates each day changed, when the first model of the branch asks for it (CAuthorisation).\n"
    "Records that cannot be applied are marked \"E\". An option not given stands for its whole range:\n"
    "every branch, the dates from the first to the last work date imported. --stored-selection starts\n"
    "from the period selection stored in System.db instead. Dates are YYYY-MM-DD.\n";

}  // namespace

int runAuthoriseCommand(const QStringList& args) {
    CliParser parser(QStringLiteral("authorise"), QString::fromUtf8(kUsage));
    addSelectionOptions(parser, 0);
    parser.addFlag(QStringLiteral("json"));
    core::SelectionOptions options;
    if (const std::optional<int> status = parser.parse(args))
        return *status;
    if (const std::optional<int> status = readSelectionOptions(parser, &options))
        return *status;
    const bool json = parser.isSet(QStringLiteral("json"));
    db::Database database;
    db::DateFormat dateFormat;
    if (!openInstallation("authorise", database, &dateFormat))
        return 1;
    QList<db::PeriodChoice> choices;
    if (const std::optional<int> status = resolveSelection("authorise", database, options, &choices))
        return *status;

    QJsonArray branches;
    int read = 0, applied = 0, rejected = 0, outside = 0;
    bool wanted = false;
    QList<QDate> leftClosed;
    QString failure;
    for (const db::PeriodChoice& period : std::as_const(choices)) {
        punch::Authorisation pass(database);
        pass.setPeriod(period);
        const bool ok = pass.Calculate();
        wanted = wanted || pass.wanted();
        read += pass.recordsRead();
        applied += pass.applied();
        rejected += pass.rejected();
        outside += pass.outsidePeriod();
        leftClosed += pass.datesLeftClosed();
        if (json) {
            branches.append(QJsonObject{{"selection", selectionJson(period, options.stored)},
                                        {"wanted", pass.wanted()},
                                        {"recordsRead", pass.recordsRead()},
                                        {"applied", pass.applied()},
                                        {"rejected", pass.rejected()},
                                        {"outsidePeriod", pass.outsidePeriod()},
                                        {"closedDatesLeft", isoDates(pass.datesLeftClosed())},
                                        {"ok", ok}});
        } else {
            cliOut() << selectionText(period, options.stored) << "\n";
            if (ok && !pass.wanted())
                cliOut() << cliText(
                                "Le premier modèle de la succursale %1 ne demande pas la passe des "
                                "autorisations (CAuthorisation) : rien n'est appliqué\n",
                                "The first model of branch %1 does not ask for the authorisation "
                                "pass (CAuthorisation): nothing applied\n")
                                .arg(period.branch);
            else
                cliOut() << cliText(
                                "%1 autorisations appliquées, %2 marquées « E », %3 des jours autour de "
                                "la période\n",
                                "%1 authorisation records applied, %2 marked \"E\", %3 belonging to "
                                "the days around the period\n")
                                .arg(pass.applied())
                                .arg(pass.rejected())
                                .arg(pass.outsidePeriod());
        }
        if (!ok) {
            failure = cliText("succursale %1 : %2", "branch %1: %2").arg(period.branch).arg(pass.lastError());
            break;
        }
    }
    if (json) {
        QJsonObject o{{"ok", failure.isEmpty()}, {"branches", branches}, {"wanted", wanted},
                      {"recordsRead", read},     {"applied", applied},   {"rejected", rejected},
                      {"outsidePeriod", outside}, {"closedDatesLeft", isoDates(leftClosed)}};
        if (!failure.isEmpty())
            o.insert("error", failure);
        cliPrintJson(o);
    }
    cliOut().flush();
    if (!failure.isEmpty())
        return cliFailure("authorise", failure);
    return reportClosedDatesLeft("authorise", leftClosed, applied + rejected > 0);
}
