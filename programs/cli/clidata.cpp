/*
 * Opens the installation's data for the subcommands and reports what prevents it. One way in opens
 * the database of the alias QTA and reads its date format; another checks a data module that was
 * opened elsewhere. Both apply the installation's language once the data is open.
 */
#include "clidata.h"

#include "clicommand.h"
#include "clilanguage.h"
#include "db/installationsettings.h"
#include "db/table.h"

using namespace chronodex;

// On false the error has been printed already and `dateFormat` is left as it was; the caller only
// has to choose its exit status.
bool openInstallation(const char* command, db::Database& database, db::DateFormat* dateFormat) {
    db::AliasStore aliases(db::installationSettingsPath());
    if (db::DbError e = aliases.load()) {
        cliFailure(command, e.message);
        return false;
    }
    if (!aliases.exists(QStringLiteral("QTA"))) {
        cliFailure(command,
                   cliText("l'alias QTA n'existe pas dans %1 ; lancez d'abord « chronodex-cli init DOSSIER »",
                           "the alias QTA does not exist in %1; run 'chronodex-cli init FOLDER' first")
                       .arg(aliases.settingsFile()));
        return false;
    }
    if (db::DbError e = database.openAlias(aliases, QStringLiteral("QTA"))) {
        cliFailure(command, e.message);
        return false;
    }
    applyInstallationLanguage(database);
    db::Table system(database, QStringLiteral("System.db"));
    // open() returns an error that tests true, so a System.db that cannot be opened gives an empty
    // format. That, like an empty setting, falls back to "j-m-a" and is not a failure.
    const QString format = system.open() ? QString() : system.value(QStringLiteral("Date_format")).toText();
    *dateFormat = db::DateFormat::fromSetting(format.isEmpty() ? QStringLiteral("j-m-a") : format);
    return true;
}

// No value means that the command can go on; a value is the exit status to return, its message
// already printed.
std::optional<int> masterDataProblem(const char* command, const db::AliasStore& aliases,
                                     core::TMasterData& masterData) {
    if (!masterData.tablesOpen()) {
        // Closed tables without an error message are taken to mean that the alias is missing.
        const QString why = masterData.lastError().message;
        return cliFailure(command, why.isEmpty()
                                       ? cliText("l'alias QTA n'existe pas dans %1 ; lancez d'abord "
                                                 "« chronodex-cli init DOSSIER »",
                                                 "the alias QTA does not exist in %1; run "
                                                 "'chronodex-cli init FOLDER' first")
                                             .arg(aliases.settingsFile())
                                       : why);
    }
    applyInstallationLanguage(masterData.database());
    return std::nullopt;
}

// None or one choice passes; from two on the command ends with status 2.
std::optional<int> refuseSeveralBranches(const char* command, const QList<db::PeriodChoice>& choices) {
    if (choices.size() > 1)
        return cliUsageError(command, cliText("plusieurs succursales ont des dates de travail : donnez --branch",
                                              "several branches have work dates: give --branch"));
    return std::nullopt;
}
