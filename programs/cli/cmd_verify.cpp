#include "clicommand.h"
#include "db/aliasstore.h"
#include "db/installationsettings.h"
#include "maintenance/repairlog.h"
#include "maintenance/tablerepair.h"

#include <QFileInfo>

namespace {

const char* const kCommand = "verify";

void printHelp() {
    cliOut()
        << "Usage: chronodex-cli verify [--repair] [--folder DIR|ADDRESS] [--copy-to DIR] [--wait SECONDS]\n"
           "                            [--details]\n\n"
           "Checks every table of the data folder or server store (default: the store of the\n"
           "alias QTA) and prints the verification log. With --repair a damaged table is\n"
           "rebuilt after a copy of the store has been taken into the folder's Backup folder\n"
           "(for a store on a server: the Backup folder beside the settings file; --copy-to\n"
           "names another); rows refused by a key go into a keyviol CSV file there, which\n"
           "'chronodex-cli load' reads back.\n"
           "--wait: how long to wait for another program's write (default 30); the run stops\n"
           "at a table it could not check. --details: why each damaged table is damaged.\n"
           "Exit status 0 when every table is sound or was repaired, 1 otherwise.\n";
}

}  // namespace

int runVerifyCommand(const QStringList& args) {
    using namespace chronodex;
    bool repairDamaged = false;
    bool details = false;
    QString folder, copyFolder;
    int waitMs = maintenance::TableRepair::kDefaultBusyWaitMs;
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        const bool hasValue = i + 1 < args.size();
        if (QStringList{"--folder", "--copy-to", "--wait"}.contains(arg) && hasValue &&
            cliLooksLikeOption(args.at(i + 1)))
            return cliOptionLikeValue(kCommand, arg, args.at(i + 1));
        if (arg == "--help" || arg == "-h") {
            printHelp();
            return 0;
        } else if (arg == "--repair") {
            repairDamaged = true;
        } else if (arg == "--details") {
            details = true;
        } else if (arg == "--folder" && hasValue) {
            folder = args.at(++i);
        } else if (arg == "--copy-to" && hasValue) {
            copyFolder = args.at(++i);
        } else if (arg == "--wait" && hasValue) {
            bool ok = false;
            const double seconds = args.at(++i).toDouble(&ok);
            if (!ok || seconds < 0 || seconds > 3600)
                return cliUsageError(
                    kCommand, QStringLiteral("--wait needs a number of seconds, not '%1'").arg(args.at(i)));
            waitMs = int(seconds * 1000);
        } else {
            return cliUsageError(kCommand, QStringLiteral("unknown or incomplete option '%1'").arg(arg));
        }
    }

    maintenance::TableRepair repair;
    repair.setBusyWaitMs(waitMs);
    repair.setCopyFolder(copyFolder);
    if (folder.isEmpty()) {
        db::AliasStore aliases(db::installationSettingsPath());
        if (db::DbError e = aliases.load())
            return cliFailure(kCommand, e.message);
        if (db::DbError e = repair.setDatabaseName(aliases, QStringLiteral("QTA")))
            return cliUsageError(kCommand, e.message + QStringLiteral("; give --folder DIR"));
    } else {
        repair.setDataFolder(folder);
    }

    maintenance::RepairLog log;
    log.attach(repair, repairDamaged);
    bool allSound = true;
    const auto checked = repair.OnCheckTable;
    repair.OnCheckTable = [&](const QString& table, maintenance::CheckStatus status,
                              maintenance::CheckAction& action) {
        checked(table, status, action);
        if (status != maintenance::CheckStatus::Good && details)
            for (const QString& finding : repair.lastCheck().findings)
                cliErr() << table << ": " << finding << "\n";
        if (status == maintenance::CheckStatus::NotVerifiable ||
            (status == maintenance::CheckStatus::Damaged && !repairDamaged))
            allSound = false;
    };
    const auto repaired = repair.OnRepairTable;
    repair.OnRepairTable = [&](const QString& table, const maintenance::RepairOutcome& outcome) {
        repaired(table, outcome);
        if (outcome.status == maintenance::RepairStatus::Failed || !outcome.error.isEmpty()) {
            allSound = false;
            cliErr() << table << ": " << outcome.error << "\n";
        }
    };
    if (db::DbError e = repair.CheckAllTables())
        return cliFailure(kCommand, e.message);
    for (const QString& leftover : repair.leftoversNotRemoved())
        cliErr() << "chronodex-cli " << kCommand << ": " << leftover << "\n";
    log.finished();
    for (const QString& line : log.lines())
        cliOut() << line << "\n";
    if (!repair.storeCopy().isEmpty())
        cliOut() << "Copy of the store before the repair: " << repair.storeCopy() << "\n";
    return allSound ? 0 : 1;
}
