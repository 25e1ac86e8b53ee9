/*
 * Checks the tables of a store through maintenance::TableRepair and, with --repair, has damaged
 * ones rebuilt. runVerifyCommand chooses the store, attaches a RepairLog and then wraps the two
 * callbacks, so that a result reaches the log first and then the JSON list and allSound. The
 * wrapping must be done before CheckAllTables starts. Once the run is through, allSound alone
 * decides between exit status 0 and 1.
 */
#include "clicommand.h"
#include "clilanguage.h"
#include "cliparser.h"

#include <QJsonArray>
#include <QJsonObject>
#include "db/aliasstore.h"
#include "db/installationsettings.h"
#include "maintenance/repairlog.h"
#include "maintenance/tablerepair.h"

#include <QFileInfo>

namespace {

const char* const kCommand = "verify";

const char* const kUsage =
    "Usage: chronodex-cli verify [--repair] [--folder DIR|ADDRESS] [--copy-to DIR] [--wait SECONDS]\n"
    "                            [--details] [--json]\n\n"
    "Checks every table of the data folder or server store (default: the store of the\n"
    "alias QTA) and prints the verification log. With --repair a damaged table is\n"
    "rebuilt after a copy of the store has been taken into the folder's Backup folder\n"
    "(for a store on a server: the Backup folder beside the settings file; --copy-to\n"
    "names another); rows refused by a key go into a keyviol CSV file there, which\n"
    "'chronodex-cli load' reads back.\n"
    "--wait: how long to wait for another program's write (default 30); the run stops\n"
    "at a table it could not check. --details: why each damaged table is damaged.\n"
    "--json prints {\"ok\", \"log\", \"tables\": [{\"table\", \"status\"}], \"storeCopy\"}.\n"
    "Exit status 0 when every table is sound or was repaired, 1 otherwise.\n";

}  // namespace

int runVerifyCommand(const QStringList& args) {
    using namespace chronodex;
    CliParser parser(QString::fromLatin1(kCommand), QString::fromUtf8(kUsage));
    for (const char* name : {"folder", "copy-to", "wait"})
        parser.addValueOption(QString::fromLatin1(name));
    for (const char* name : {"repair", "details", "json"})
        parser.addFlag(QString::fromLatin1(name));
    if (const std::optional<int> status = parser.parse(args))
        return *status;
    const bool repairDamaged = parser.isSet(QStringLiteral("repair"));
    const bool details = parser.isSet(QStringLiteral("details"));
    const bool json = parser.isSet(QStringLiteral("json"));
    const QString folder = parser.value(QStringLiteral("folder"));
    const QString copyFolder = parser.value(QStringLiteral("copy-to"));
    int waitMs = maintenance::TableRepair::kDefaultBusyWaitMs;
    if (parser.isSet(QStringLiteral("wait"))) {
        bool ok = false;
        const double seconds = parser.value(QStringLiteral("wait")).toDouble(&ok);
        // Fractions are accepted, so 0.5 becomes 500 ms. The limit of one hour gives 3600000 ms,
        // which fits an int.
        if (!ok || seconds < 0 || seconds > 3600)
            return cliUsageError(kCommand, cliText("--wait demande un nombre de secondes, pas « %1 »",
                                                   "--wait needs a number of seconds, not '%1'")
                                               .arg(parser.value(QStringLiteral("wait"))));
        waitMs = int(seconds * 1000);
    }

    maintenance::TableRepair repair;
    repair.setBusyWaitMs(waitMs);
    repair.setCopyFolder(copyFolder);
    // Without --folder the store is looked up under the alias QTA. An alias file that cannot be
    // loaded is failed work, but an alias that cannot be used is answered as a usage error,
    // because giving --folder gets past it.
    if (folder.isEmpty()) {
        db::AliasStore aliases(db::installationSettingsPath());
        if (db::DbError e = aliases.load())
            return cliFailure(kCommand, e.message);
        if (db::DbError e = repair.setDatabaseName(aliases, QStringLiteral("QTA")))
            return cliUsageError(kCommand,
                                 e.message + cliText(" ; donnez --folder DOSSIER", "; give --folder DIR"));
    } else {
        repair.setDataFolder(folder);
    }

    maintenance::RepairLog log;
    // Must come before the handlers are wrapped: the wrappers call the earlier handlers without
    // testing for an empty one.
    log.attach(repair, repairDamaged);
    bool allSound = true;
    QJsonArray tables;
    // These names go into the JSON output, where scripts may compare them, so changing one changes
    // the output format. The return after the switch serves a value outside the listed cases.
    const auto statusName = [](maintenance::CheckStatus status) {
        switch (status) {
            case maintenance::CheckStatus::Good:
                return QStringLiteral("good");
            case maintenance::CheckStatus::Damaged:
                return QStringLiteral("damaged");
            case maintenance::CheckStatus::NotVerifiable:
                return QStringLiteral("not-verifiable");
        }
        return QStringLiteral("unknown");
    };
    // Kept as a copy because the member is replaced next; calling the member from inside the new
    // handler would call that handler again without end.
    const auto checked = repair.OnCheckTable;
    repair.OnCheckTable = [&](const QString& table, maintenance::CheckStatus status,
                              maintenance::CheckAction& action) {
        // action is passed on by reference and not touched here, so what happens to a damaged
        // table is left to the earlier handler.
        checked(table, status, action);
        tables.append(QJsonObject{{"table", table}, {"status", statusName(status)}});
        if (status != maintenance::CheckStatus::Good && details)
            for (const QString& finding : repair.lastCheck().findings)
                cliErr() << table << ": " << finding << "\n";
        // With --repair a damaged table does not clear allSound yet; the repair handler below
        // settles it. One damaged table thus ends in status 1 without --repair, and in 0 when its
        // repair succeeds.
        if (status == maintenance::CheckStatus::NotVerifiable ||
            (status == maintenance::CheckStatus::Damaged && !repairDamaged))
            allSound = false;
    };
    const auto repaired = repair.OnRepairTable;
    repair.OnRepairTable = [&](const QString& table, const maintenance::RepairOutcome& outcome) {
        repaired(table, outcome);
        // An error text counts as a failure even when the status is not Failed. The table then has
        // a second entry in the JSON list, "repair-failed" after "damaged"; after a successful
        // repair the "damaged" entry stands alone.
        if (outcome.status == maintenance::RepairStatus::Failed || !outcome.error.isEmpty()) {
            allSound = false;
            cliErr() << table << ": " << outcome.error << "\n";
            tables.append(QJsonObject{
                {"table", table}, {"status", QStringLiteral("repair-failed")}, {"error", outcome.error}});
        }
    };
    // An error here ends the command before the log or the JSON object is printed.
    if (db::DbError e = repair.CheckAllTables())
        return cliFailure(kCommand, e.message);
    // Leftovers are reported on standard error, apart from the JSON on standard output, and do not
    // alter the exit status.
    for (const QString& leftover : repair.leftoversNotRemoved())
        cliErr() << "chronodex-cli " << kCommand << ": " << leftover << "\n";
    // Called before the lines are read, so that anything it adds appears in both kinds of output.
    log.finished();
    if (json) {
        QJsonArray lines;
        for (const QString& line : log.lines())
            lines.append(line);
        QJsonObject o{
            {"ok", allSound}, {"log", lines}, {"tables", tables}, {"storeCopy", repair.storeCopy()}};
        if (!allSound)
            o.insert("error", cliText("une table au moins n'est pas saine", "a table at least is not sound"));
        cliPrintJson(o);
        return allSound ? 0 : 1;
    }
    for (const QString& line : log.lines())
        cliOut() << line << "\n";
    if (!repair.storeCopy().isEmpty())
        cliOut() << cliText("Copie du magasin avant la réparation : ",
                            "Copy of the store before the repair: ")
                 << repair.storeCopy() << "\n";
    return allSound ? 0 : 1;
}
