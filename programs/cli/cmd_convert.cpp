/*
 * Converts imported punches into punch days, one punch::ConvertToPunch run for each period that
 * the selection resolves to. Every run's counters are added to totals and reported for its branch,
 * as text during the loop or as JSON gathered for a single object at the end. The first failing
 * branch stops the loop, but what was counted up to then is still reported. Without a failure, the
 * dates left alone because they are closed decide the rest of the message and the exit status.
 */
#include <QJsonArray>
#include <QJsonObject>

#include "cliclosed.h"
#include "clicommand.h"
#include "clidata.h"
#include "clilanguage.h"
#include "cliparser.h"
#include "cliperiod.h"
#include "punch/converttopunch.h"
#include "tables/closeddates.h"

using namespace chronodex;

namespace {

const char* const kUsage =
    "Usage: chronodex-cli convert [--branch N] [--from DATE] [--to DATE] [--emp-from N] [--emp-to N]\n"
    "                             [--stored-selection] [--json]\n"
    "Turns the imported punches of a branch into punch days for each work date of the period before\n"
    "today, rebuilding each date: its punch days, tardiness and department-hours records of the\n"
    "employee range are replaced. An option not given stands for its whole range: every branch,\n"
    "every employee, the dates from the first to the last work date imported. --stored-selection\n"
    "starts from the period selection stored in System.db instead. Dates are YYYY-MM-DD. Each date\n"
    "is converted in one transaction.\n";

}  // namespace

int runConvertCommand(const QStringList& args) {
    CliParser parser(QStringLiteral("convert"), QString::fromUtf8(kUsage));
    // Asks for the employee options too, so a conversion can be limited to a range of employees.
    addSelectionOptions(parser, CliEmployees);
    parser.addFlag(QStringLiteral("json"));
    core::SelectionOptions options;
    if (const std::optional<int> status = parser.parse(args))
        return *status;
    if (const std::optional<int> status = readSelectionOptions(parser, &options))
        return *status;
    const bool json = parser.isSet(QStringLiteral("json"));
    db::Database database;
    db::DateFormat dateFormat;
    if (!openInstallation("convert", database, &dateFormat))
        return 1;
    QList<db::PeriodChoice> choices;
    // An empty list with no status set is not an error here: the loop is passed over and the run
    // reports that there was nothing to do.
    if (const std::optional<int> status = resolveSelection("convert", database, options, &choices))
        return *status;

    QJsonArray branches;
    int processed = 0, rejected = 0, written = 0, read = 0, dates = 0;
    // Lists are appended without removing duplicates, so a date left closed in two branches stands
    // in it twice.
    QList<QDate> leftClosed;
    bool worked = false;
    // Doubles as the failure flag for everything after the loop: empty means that each branch
    // which ran succeeded.
    QString failure;
    for (const db::PeriodChoice& period : std::as_const(choices)) {
        punch::ConvertToPunch conversion(database);
        conversion.setPeriod(period);
        const bool ok = conversion.Convert();
        // Counters are read before ok is tested, so a branch that fails halfway still adds what it
        // did to the totals and gets its own entry with "ok" false. The figure shown as punches
        // processed is groupsStarted(), which is not the same counter as punchesRead().
        processed += conversion.groupsStarted();
        rejected += conversion.rejected();
        written += conversion.punchDaysWritten();
        read += conversion.punchesRead();
        dates += conversion.datesConverted();
        leftClosed += conversion.datesLeftClosed();
        // One branch with a date worked on is enough: if every date of the first branch is closed
        // and the second has one worked, the value is true for the whole command.
        worked = worked || conversion.datesWorked() > 0;
        if (json) {
            branches.append(QJsonObject{{"selection", selectionJson(period, options.stored)},
                                        {"punchesProcessed", conversion.groupsStarted()},
                                        {"punchesRejected", conversion.rejected()},
                                        {"punchDaysWritten", conversion.punchDaysWritten()},
                                        {"importedPunchesRead", conversion.punchesRead()},
                                        {"datesConverted", conversion.datesConverted()},
                                        {"closedDatesLeft", isoDates(conversion.datesLeftClosed())},
                                        {"ok", ok}});
        } else {
            cliOut() << selectionText(period, options.stored) << "\n"
                     << cliText(
                            "Nombre de poinçons traités : %1\nNombre de poinçons rejetés : %2\n"
                            "%3 jours de poinçons écrits pour %4 dates de travail\n",
                            "Punches processed: %1\nPunches rejected: %2\n"
                            "%3 punch days written for %4 work dates\n")
                            .arg(conversion.groupsStarted())
                            .arg(conversion.rejected())
                            .arg(conversion.punchDaysWritten())
                            .arg(conversion.datesConverted());
        }
        if (!ok) {
            // The text always carries the branch prefix, so it is never empty, even if lastError()
            // were. The tests on failure.isEmpty() below depend on that.
            failure =
                cliText("succursale %1 : %2", "branch %1: %2").arg(period.branch).arg(conversion.lastError());
            // The branches that follow are not converted, and they do not appear in the report
            // either.
            break;
        }
    }
    if (choices.isEmpty() && !json)
        cliOut() << cliText("Aucune date de travail à convertir.\n", "No work date to convert.\n");
    // With no period at all, this still prints an object: "ok" true, an empty "branches" array and
    // totals of zero. After a failure, the totals cover the branches up to and including the one
    // that failed.
    if (json) {
        QJsonObject o{{"ok", failure.isEmpty()},       {"branches", branches},
                      {"punchesProcessed", processed}, {"punchesRejected", rejected},
                      {"punchDaysWritten", written},   {"importedPunchesRead", read},
                      {"datesConverted", dates},       {"closedDatesLeft", isoDates(leftClosed)}};
        if (!failure.isEmpty())
            o.insert("error", failure);
        cliPrintJson(o);
    }
    // Sends out the buffered results before the failure text or the note on closed dates follows.
    cliOut().flush();
    if (!failure.isEmpty())
        return cliFailure("convert", failure);
    // Reached only without a failure, so a failed conversion returns its own status and the list
    // of closed dates is then given only in the JSON or left out of the text.
    return reportClosedDatesLeft("convert", leftClosed, worked);
}
