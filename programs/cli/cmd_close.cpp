#include "clicommand.h"
#include "clidata.h"
#include "cliperiod.h"
#include "tables/closeddates.h"
#include "tables/journal.h"

using namespace chronodex;

namespace {

// --reason TEXT, taken out of the arguments before the period options are read.
bool takeReason(const char* command, QStringList* args, QString* reason, int* status) {
    const qsizetype at = args->indexOf(QStringLiteral("--reason"));
    if (at < 0)
        return true;
    if (at + 1 >= args->size()) {
        *status = cliUsageError(command, QStringLiteral("--reason needs a value"));
        return false;
    }
    *reason = args->at(at + 1);
    args->remove(at, 2);
    return true;
}

int runClosing(const char* command, const QStringList& given, bool reopening) {
    QStringList args = given;
    QString reason;
    int status = 0;
    if (!takeReason(command, &args, &reason, &status))
        return status;
    CliPeriodOptions options;
    if (!parsePeriodOptions(command, args, false, &options, &status))
        return status;
    if (options.help) {
        if (reopening)
            cliOut() << "Usage: chronodex-cli reopen [--branch N] [--from DATE] [--to DATE] --reason TEXT\n"
                        "Reopens the closed dates of a branch's period, so that their punch days can be\n"
                        "changed again; the reason goes into the journal. Exits 1 when no date was closed.\n";
        else
            cliOut() << "Usage: chronodex-cli close [--branch N] [--from DATE] [--to DATE] [--reason TEXT]\n"
                        "Closes the dates of a branch's period: their punch days, lateness and\n"
                        "department-hours records are no longer changed by a conversion, an authorisation,\n"
                        "a deletion or an edit. Options not given are taken from the period selection in\n"
                        "System.db. Exits 1 when every date was closed already.\n";
        return 0;
    }
    if (reopening && reason.trimmed().isEmpty())
        return cliUsageError(command, QStringLiteral("--reason is required: say why the period is reopened"));
    db::Database database;
    db::DateFormat dateFormat;
    if (!openInstallation(command, database, &dateFormat))
        return 1;
    db::PeriodChoice period;
    if (!resolvePeriod(command, database, options, &period, &status))
        return status;
    tables::Journal journal(database);
    tables::PeriodClosing closing(database, journal);
    int done = 0;
    const db::DbError e =
        reopening ? closing.reopen(period.branch, period.firstDate, period.lastDate, reason, &done)
                  : closing.close(period.branch, period.firstDate, period.lastDate, reason, &done);
    if (e)
        return cliFailure(command, e.message);
    const QString range =
        QStringLiteral("du %1 au %2, succursale %3")
            .arg(period.firstDate.toString(Qt::ISODate), period.lastDate.toString(Qt::ISODate))
            .arg(period.branch);
    if (done == 0)
        return cliFailure(command,
                          reopening ? QStringLiteral("Aucune date clôturée %1.").arg(range)
                                    : QStringLiteral("Toutes les dates %1 sont déjà clôturées.").arg(range));
    cliOut() << (reopening ? QStringLiteral("%1 dates rouvertes %2\n")
                           : QStringLiteral("%1 dates clôturées %2\n"))
                    .arg(done)
                    .arg(range);
    cliOut().flush();
    return cliOut().status() == QTextStream::Ok ? 0 : 1;
}

}  // namespace

int runCloseCommand(const QStringList& args) {
    return runClosing("close", args, false);
}

int runReopenCommand(const QStringList& args) {
    return runClosing("reopen", args, true);
}
