/*
 * Deletes the punch days and imported records of a period, one branch at a time. The command line
 * is checked before the installation is opened; resolveSelection then turns the options into a
 * list of db::PeriodChoice, and a punch::DeletePunch runs for each entry. The first run that fails
 * ends the command, so the entries after it are not started. Text results are written branch by
 * branch, while JSON is gathered and printed once after the loop, with totals. The closed dates
 * that were left alone are collected over the whole loop and decide the exit status through
 * reportClosedDatesLeft.
 */
#include <QJsonArray>
#include <QJsonObject>

#include "cliclosed.h"
#include "clicommand.h"
#include "clidata.h"
#include "clilanguage.h"
#include "cliparser.h"
#include "cliperiod.h"
#include "punch/deletepunch.h"

using namespace chronodex;

namespace {

const char* const kUsage =
    "Usage: chronodex-cli delete --from DATE --to DATE [--branch N] [--json]\n"
    "       chronodex-cli delete --stored-selection [--branch N] [--from DATE] [--to DATE] [--json]\n"
    "Deletes the punch days and the imported records (punches and supervisors' transactions) of a\n"
    "branch whose work date lies in the period; tardiness and department-hours records stay. Without\n"
    "--branch every branch. The dates must be given (nothing is deleted for a date left out), unless\n"
    "--stored-selection takes the period selection stored in System.db. Dates are YYYY-MM-DD. There is\n"
    "no further question. Each work date is deleted whole, and dates are committed in batches: a\n"
    "failure or a killed run leaves the dates done deleted and the later ones untouched.\n";

}  // namespace

int runDeleteCommand(const QStringList& args) {
    CliParser parser(QStringLiteral("delete"), QString::fromUtf8(kUsage));
    // The 0 asks for none of the employee and department options that the export command requests
    // with CliEmployees | CliDepartments: a deletion takes whole work dates.
    addSelectionOptions(parser, 0);
    parser.addFlag(QStringLiteral("json"));
    core::SelectionOptions options;
    // A status that is present ends the command with that exit code; an empty optional means carry
    // on. readSelectionOptions and resolveSelection follow the same convention.
    if (const std::optional<int> status = parser.parse(args))
        return *status;
    if (const std::optional<int> status = readSelectionOptions(parser, &options))
        return *status;
    // A deletion's whole range of dates would be every day ever imported: it is never implied.
    if (!options.stored && (!options.firstDate.isValid() || !options.lastDate.isValid()))
        return cliUsageError("delete", cliText("delete demande --from et --to (ou --stored-selection)",
                                               "delete needs --from and --to (or --stored-selection)"));
    const bool json = parser.isSet(QStringLiteral("json"));
    db::Database database;
    db::DateFormat dateFormat;
    if (!openInstallation("delete", database, &dateFormat))
        return 1;
    QList<db::PeriodChoice> choices;
    // If the list comes back empty, the loop below does not run and the command reports zero
    // deletions with "ok" true.
    if (const std::optional<int> status = resolveSelection("delete", database, options, &choices))
        return *status;

    QJsonArray branches;
    int punchDays = 0, imports = 0;
    QList<QDate> leftClosed;
    bool deletedSome = false;
    for (const db::PeriodChoice& period : std::as_const(choices)) {
        // A new DeletePunch for each period keeps its counts and dates apart from those of the
        // branch before. They can therefore be added to the totals without counting twice: runs of
        // 12 and 8 punch days give 20.
        punch::DeletePunch deletion(database);
        deletion.setPeriod(period);
        const bool ok = deletion.run();
        punchDays += deletion.punchDaysDeleted();
        imports += deletion.importsDeleted();
        leftClosed += deletion.datesLeftClosed();
        // Stays true once one branch has had a date deleted, even if the later branches had none,
        // so the final report can tell a partial deletion from one that removed nothing.
        deletedSome = deletedSome || !deletion.datesDeleted().isEmpty();
        if (!ok) {
            // Dates are deleted whole and committed in batches: those done before the failure stay done.
            if (!deletion.datesDeleted().isEmpty())
                cliErr() << "chronodex-cli delete: "
                         << cliText(
                                "%1 jours de poinçons et %2 enregistrements importés du %3 au %4 ont été "
                                "supprimés avant l'échec ; les dates suivantes sont intactes\n",
                                "%1 punch days and %2 imported records of %3 to %4 were deleted before "
                                "the failure; the later dates are untouched\n")
                                .arg(deletion.punchDaysDeleted())
                                .arg(deletion.importsDeleted())
                                .arg(deletion.datesDeleted().first().toString(Qt::ISODate),
                                     deletion.datesDeleted().last().toString(Qt::ISODate));
            // Leaves before the JSON object is printed, so with --json a failure yields only the
            // error message and the exit status. In text mode the blocks of the branches already
            // done have been written by then.
            return cliFailure("delete", deletion.lastError());
        }
        if (json)
            branches.append(QJsonObject{{"selection", selectionJson(period, options.stored)},
                                        {"punchDaysDeleted", deletion.punchDaysDeleted()},
                                        {"importedRecordsDeleted", deletion.importsDeleted()},
                                        {"closedDatesLeft", isoDates(deletion.datesLeftClosed())}});
        else
            cliOut() << selectionText(period, options.stored) << "\n"
                     << cliText("%1 poinçons supprimés\n%2 enregistrements importés supprimés\n",
                                "%1 punch days deleted\n%2 imported records deleted\n")
                            .arg(deletion.punchDaysDeleted())
                            .arg(deletion.importsDeleted());
    }
    if (json)
        cliPrintJson(QJsonObject{{"ok", true},
                                 {"branches", branches},
                                 {"punchDaysDeleted", punchDays},
                                 {"importedRecordsDeleted", imports},
                                 {"closedDatesLeft", isoDates(leftClosed)}});
    // Flushed first so that the results come out ahead of any message about closed dates.
    cliOut().flush();
    return reportClosedDatesLeft("delete", leftClosed, deletedSome);
}
