#include <optional>

#include "clicommand.h"
#include "clidata.h"
#include "tables/journal.h"
#include "tables/journaltext.h"

using namespace chronodex;

int runJournalCommand(const QStringList& args) {
    tables::JournalFilter filter;
    bool csv = false, json = false;
    std::optional<int> purgeYears;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == "--help") {
            cliOut() << "Usage: chronodex-cli journal [--from DATE] [--to DATE] [--changed-from DATE]\n"
                        "                             [--changed-to DATE] [--branch N] [--emp N]\n"
                        "                             [--user NAME] [--operation NAME] [--csv | --json]\n"
                        "       chronodex-cli journal --purge-years N\n"
                        "Lists the journal of changes in the order they were made: --from and --to select\n"
                        "the work dates (a batch whose period meets them), --changed-from and --changed-to\n"
                        "the dates of the changes. Operations: Modification, Conversion, Autorisation,\n"
                        "Suppression, Clôture, Réouverture, Purge. Dates are YYYY-MM-DD. --purge-years\n"
                        "removes the entries made more than N years ago (N from 1) and journals the purge.\n";
            return 0;
        }
        if (a == "--csv") {
            csv = true;
            continue;
        }
        if (a == "--json") {
            json = true;
            continue;
        }
        if (i + 1 >= args.size() || cliLooksLikeOption(args[i + 1])) {
            if (!a.startsWith("--"))
                return cliUsageError("journal", QStringLiteral("unknown argument %1").arg(a));
            return i + 1 < args.size() ? cliOptionLikeValue("journal", a, args[i + 1])
                                       : cliUsageError("journal", QStringLiteral("%1 needs a value").arg(a));
        }
        QString wrong;
        if (a == "--purge-years") {
            int years = 0;
            if (const QString problem = cliNumberProblem(a, args[i + 1], &years); !problem.isEmpty())
                return cliUsageError("journal", problem);
            if (years < 1)
                return cliUsageError("journal", QStringLiteral("--purge-years keeps at least one year"));
            purgeYears = years;
            ++i;
            continue;
        }
        if (!tables::takeJournalOption(a, args[i + 1], &filter, &wrong))
            return cliUsageError("journal", QStringLiteral("unknown argument %1").arg(a));
        if (!wrong.isEmpty())
            return cliUsageError("journal", wrong);
        ++i;
    }
    if (csv && json)
        return cliUsageError("journal", QStringLiteral("--csv and --json cannot be given together"));
    db::Database database;
    db::DateFormat dateFormat;
    if (!openInstallation("journal", database, &dateFormat))
        return 1;
    if (purgeYears) {
        tables::Journal journal(database);
        int removed = 0;
        if (db::DbError e = journal.purgeOlderThan(*purgeYears, QDate::currentDate(), &removed))
            return cliFailure("journal", e.message);
        cliOut() << removed << " entrées du journal retirées (plus de " << *purgeYears << " ans)\n";
        cliOut().flush();
        return cliOut().status() == QTextStream::Ok ? 0 : 1;
    }
    QList<tables::JournalEntry> entries;
    if (db::DbError e = tables::Journal::read(database, filter, &entries))
        return cliFailure("journal", e.message);
    if (csv)
        cliOut() << QString::fromUtf8(tables::journalCsv(entries));
    else if (json)
        cliOut() << QString::fromUtf8(tables::journalJson(entries));
    else
        cliOut() << tables::journalText(entries);
    cliOut().flush();
    return cliOut().status() == QTextStream::Ok ? 0 : 1;
}
