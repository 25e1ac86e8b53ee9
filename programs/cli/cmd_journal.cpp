/*
 * Lists the entries of the change journal or, with --purge-years, removes the old ones. The filter
 * options are collected into one JournalFilter, and all checks of the command line come before the
 * installation is opened, so a usage error touches no data. A purge returns before the listing is
 * reached. Both paths end by flushing the output and return 1 if the stream could not take the
 * text.
 */
#include <optional>

#include "clicommand.h"
#include "clidata.h"
#include "clilanguage.h"
#include "cliparser.h"
#include "tables/journal.h"
#include "tables/journaltext.h"

using namespace chronodex;

namespace {

const char* const kUsage =
    "Usage: chronodex-cli journal [--from DATE] [--to DATE] [--changed-from DATE]\n"
    "                             [--changed-to DATE] [--branch N] [--emp N]\n"
    "                             [--user NAME] [--operation NAME] [--csv | --json]\n"
    "       chronodex-cli journal --purge-years N\n"
    "Lists the journal of changes in the order they were made: --from and --to select\n"
    "the work dates (a batch whose period meets them), --changed-from and --changed-to\n"
    "the dates of the changes. Operations: Modification, Conversion, Autorisation,\n"
    "Suppression, Clôture, Réouverture, Purge. Dates are YYYY-MM-DD. --purge-years\n"
    "removes the entries made more than N years ago (N from 1) and journals the purge.\n";

// Used both to declare the options and to read them back, so the two steps cannot drift apart. A
// name added here must also be handled by tables::takeJournalOption in its "--name" form.
// purge-years stays out because it selects an action and is no part of the filter.
const char* const kFilterOptions[] = {"from",   "to",  "changed-from", "changed-to",
                                      "branch", "emp", "user",         "operation"};

}  // namespace

int runJournalCommand(const QStringList& args) {
    CliParser parser(QStringLiteral("journal"), QString::fromUtf8(kUsage));
    for (const char* name : kFilterOptions)
        parser.addValueOption(QString::fromLatin1(name));
    parser.addValueOption(QStringLiteral("purge-years"));
    parser.addFlag(QStringLiteral("csv"));
    parser.addFlag(QStringLiteral("json"));
    if (const std::optional<int> status = parser.parse(args))
        return *status;
    tables::JournalFilter filter;
    for (const char* name : kFilterOptions) {
        const QString option = QString::fromLatin1(name);
        if (!parser.isSet(option))
            continue;
        const QString value = parser.value(option);
        // Starts as None for each option, so a fault found below belongs to the option named in
        // the message.
        tables::JournalOptionFault fault = tables::JournalOptionFault::None;
        tables::takeJournalOption(QStringLiteral("--") + option, value, &filter, &fault);
        if (fault == tables::JournalOptionFault::NotADate)
            return cliUsageError("journal", cliText("--%1 « %2 » n'est pas une date AAAA-MM-JJ",
                                                    "--%1 \"%2\" is not a date YYYY-MM-DD")
                                                .arg(option, value));
        if (fault == tables::JournalOptionFault::NotAWholeNumber)
            return cliUsageError("journal", cliText("--%1 « %2 » n'est pas un nombre entier à partir de 0",
                                                    "--%1 \"%2\" is not a whole number from 0")
                                                .arg(option, value));
    }
    // Empty means list the journal; a value means purge. The choice is made here but acted on only
    // after the database is open.
    std::optional<int> purgeYears;
    if (parser.isSet(QStringLiteral("purge-years"))) {
        int years = 0;
        if (const QString problem = cliNumberProblem(QStringLiteral("--purge-years"),
                                                     parser.value(QStringLiteral("purge-years")), &years);
            !problem.isEmpty())
            return cliUsageError("journal", problem);
        // Refuses 0, which would otherwise ask for the removal of everything older than today.
        if (years < 1)
            return cliUsageError("journal", cliText("--purge-years garde au moins une année",
                                                    "--purge-years keeps at least one year"));
        purgeYears = years;
    }
    const bool csv = parser.isSet(QStringLiteral("csv")), json = parser.isSet(QStringLiteral("json"));
    // Refused outright, unlike the dump command, where --csv takes precedence.
    if (csv && json)
        return cliUsageError("journal", cliText("--csv et --json ne vont pas ensemble",
                                                "--csv and --json cannot be given together"));
    db::Database database;
    db::DateFormat dateFormat;
    if (!openInstallation("journal", database, &dateFormat))
        return 1;
    if (purgeYears) {
        tables::Journal journal(database);
        int removed = 0;
        // Age alone decides what is removed: the filter is not passed, so options such as --branch
        // or --user do not narrow a purge.
        if (db::DbError e = journal.purgeOlderThan(*purgeYears, QDate::currentDate(), &removed))
            return cliFailure("journal", e.message);
        cliOut() << cliText("%1 entrées du journal retirées (plus de %2 ans)\n",
                            "%1 journal entries removed (more than %2 years old)\n")
                        .arg(removed)
                        .arg(*purgeYears);
        cliOut().flush();
        // The purge is done by this point, so a 1 here means only that its message could not be
        // written.
        return cliOut().status() == QTextStream::Ok ? 0 : 1;
    }
    QList<tables::JournalEntry> entries;
    // The whole list is read before anything is printed, so a read error leaves no partial listing
    // behind.
    if (db::DbError e = tables::Journal::read(database, filter, &entries))
        return cliFailure("journal", e.message);
    // The CSV and JSON builders' results are decoded from UTF-8 for the text stream, whereas
    // journalText goes to it directly.
    if (csv)
        cliOut() << QString::fromUtf8(tables::journalCsv(entries));
    else if (json)
        cliOut() << QString::fromUtf8(tables::journalJson(entries));
    else
        cliOut() << tables::journalText(entries);
    // The stream is buffered, so a write error may not show until the text is really sent.
    // Flushing before the status test lets a listing redirected to a full disk end with 1 instead
    // of 0.
    cliOut().flush();
    return cliOut().status() == QTextStream::Ok ? 0 : 1;
}
