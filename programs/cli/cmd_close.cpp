/*
 * Closes or reopens the dates of one or more branch periods, both commands running through one
 * shared function. Options are checked before the database is opened, then the selection is
 * resolved into a list of periods, and each goes to tables::PeriodClosing together with a journal.
 * The number of dates changed is added up over the periods, and a total of zero gives exit status
 * 1 even though no error occurred.
 */
#include "clicommand.h"
#include "clidata.h"
#include "clilanguage.h"
#include "cliparser.h"
#include "cliperiod.h"
#include "tables/closeddates.h"
#include "tables/journal.h"

using namespace chronodex;

namespace {

const char* const kCloseUsage =
    "Usage: chronodex-cli close --branch N --from DATE --to DATE [--reason TEXT]\n"
    "       chronodex-cli close --stored-selection [--branch N] [--from DATE] [--to DATE] [--reason TEXT]\n"
    "Closes the dates of a branch's period: their punch days, lateness and department-hours records\n"
    "are no longer changed by a conversion, an authorisation, a deletion or an edit. The branch and\n"
    "the dates must be given, unless --stored-selection takes the period selection stored in\n"
    "System.db. Dates are YYYY-MM-DD. Exits 1 when every date was closed already.\n";

const char* const kReopenUsage =
    "Usage: chronodex-cli reopen --branch N --from DATE --to DATE --reason TEXT\n"
    "       chronodex-cli reopen --stored-selection [--branch N] [--from DATE] [--to DATE] --reason TEXT\n"
    "Reopens the closed dates of a branch's period, so that their punch days can be changed again;\n"
    "the reason goes into the journal. Exits 1 when no date was closed.\n";

// The reopening flag chooses the usage text, makes the reason compulsory, and selects the call and
// messages used for each period. The command name is passed separately and serves only for the
// parser and the messages.
int runClosing(const char* command, const QStringList& args, bool reopening) {
    CliParser parser(QString::fromLatin1(command), QString::fromUtf8(reopening ? kReopenUsage : kCloseUsage));
    // The 0 asks for no employee options, unlike the conversion command, which passes
    // CliEmployees: a closing applies to the dates of a branch, not to a range of employees.
    addSelectionOptions(parser, 0);
    parser.addValueOption(QStringLiteral("reason"));
    if (const std::optional<int> status = parser.parse(args))
        return *status;
    core::SelectionOptions options;
    if (const std::optional<int> status = readSelectionOptions(parser, &options))
        return *status;
    // Closing every date ever imported is never implied: the period is said, or the stored one asked for.
    if (!options.stored && (!options.branch || !options.firstDate.isValid() || !options.lastDate.isValid()))
        return cliUsageError(command, cliText("%1 demande --branch, --from et --to (ou --stored-selection)",
                                              "%1 needs --branch, --from and --to (or --stored-selection)")
                                          .arg(QString::fromLatin1(command)));
    // For closing, the reason may be empty and is passed on as it is. For reopening, one made only
    // of blanks counts as missing, but an accepted reason is not trimmed.
    const QString reason = parser.value(QStringLiteral("reason"));
    if (reopening && reason.trimmed().isEmpty())
        return cliUsageError(command, cliText("--reason est obligatoire : dites pourquoi la période est rouverte",
                                              "--reason is required: say why the period is reopened"));
    db::Database database;
    db::DateFormat dateFormat;
    if (!openInstallation(command, database, &dateFormat))
        return 1;
    // Filled by resolveSelection. A status that is set means stop with that exit code; an empty
    // list without a status is still possible and is treated as a failure just below.
    QList<db::PeriodChoice> choices;
    if (const std::optional<int> status = resolveSelection(command, database, options, &choices))
        return *status;
    if (choices.isEmpty())
        return cliFailure(command, cliText("aucune période à traiter", "no period to work on"));

    int doneInAll = 0;
    // Periods are handled one after the other. An error ends the command at once: the periods
    // after it are not touched, and nothing here undoes those already done.
    for (const db::PeriodChoice& period : std::as_const(choices)) {
        tables::Journal journal(database);
        tables::PeriodClosing closing(database, journal);
        // Set through the pointer by close() or reopen(), and reset for each period so that the
        // message below counts this period alone.
        int done = 0;
        const db::DbError e =
            reopening ? closing.reopen(period.branch, period.firstDate, period.lastDate, reason, &done)
                      : closing.close(period.branch, period.firstDate, period.lastDate, reason, &done);
        if (e)
            return cliFailure(command, e.message);
        doneInAll += done;
        const QString range = cliText("du %1 au %2, succursale %3", "from %1 to %2, branch %3")
                                  .arg(period.firstDate.toString(Qt::ISODate), period.lastDate.toString(Qt::ISODate))
                                  .arg(period.branch);
        // A period with nothing to change is reported on the error stream but does not stop the
        // loop. With two periods that change 5 and 0 dates, the second gets this message and the
        // command still exits 0, because the total is 5.
        if (done == 0)
            cliErr() << "chronodex-cli " << command << ": "
                     << (reopening ? cliText("aucune date clôturée %1", "no closed date %1")
                                   : cliText("toutes les dates %1 sont déjà clôturées",
                                             "every date %1 is closed already"))
                            .arg(range)
                     << "\n";
        else
            cliOut() << (reopening ? cliText("%1 dates rouvertes %2\n", "%1 dates reopened %2\n")
                                   : cliText("%1 dates clôturées %2\n", "%1 dates closed %2\n"))
                            .arg(done)
                            .arg(range);
    }
    // The flush has to come before the status test at the end: text still in the buffer has not
    // been written, so a failed write, such as on a full disk, would not show yet.
    cliOut().flush();
    cliErr().flush();
    if (doneInAll == 0)
        return 1;
    // Even when dates were changed, the exit status is 1 if their report could not be written.
    return cliOut().status() == QTextStream::Ok ? 0 : 1;
}

}  // namespace

int runCloseCommand(const QStringList& args) {
    return runClosing("close", args, false);
}

int runReopenCommand(const QStringList& args) {
    return runClosing("reopen", args, true);
}
