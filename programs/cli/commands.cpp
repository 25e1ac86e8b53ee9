/*
 * Ties the name and summary of each subcommand to the function that runs it. main searches this
 * list for the first argument and calls the function found with the arguments that remain, and the
 * help prints the same list, so the order here is the order the user sees.
 */
#include "clicommand.h"

// Each subcommand's entry, defined in its own file.
int runInitCommand(const QStringList& args);
// These declarations stand in for a header, so each must keep the parameter type of its definition
// or the link fails. The definitions must also stay outside the unnamed namespaces of their files,
// or they cannot be reached from here.
int runAliasCommand(const QStringList& args);
int runDumpCommand(const QStringList& args);
int runLoadCommand(const QStringList& args);
int runCalcCommand(const QStringList& args);
int runBackupCommand(const QStringList& args);
int runExportCommand(const QStringList& args);
int runImportCommand(const QStringList& args);
int runConvertCommand(const QStringList& args);
int runAuthoriseCommand(const QStringList& args);
int runDeleteCommand(const QStringList& args);
int runVerifyCommand(const QStringList& args);
int runReportCommand(const QStringList& args);
int runMigrateCommand(const QStringList& args);
int runStoreCommand(const QStringList& args);
int runRunDayCommand(const QStringList& args);
int runSimulateCommand(const QStringList& args);
int runWorklistCommand(const QStringList& args);
int runCloseCommand(const QStringList& args);
int runReopenCommand(const QStringList& args);
int runJournalCommand(const QStringList& args);

// The list is built at the first call and lives until the program ends, so references to its
// entries stay valid while a command runs.
const QList<CliCommand>& cliCommands() {
    // A new command needs a declaration above and an entry here. Names are matched exactly, case
    // included, and the first match wins. The help pads names to 12 characters, so a longer one
    // would run into its summary. main also tests for "report" and "run-day" by name to start the
    // GUI module for fonts; renaming either here requires the same change there.
    static const QList<CliCommand> commands = {
        {"init", "create a data folder (and the demo installation) with its aliases", &runInitCommand},
        {"alias", "list, show or set the aliases QTA and QTA Export", &runAliasCommand},
        {"dump", "print the rows of a table as CSV or JSON", &runDumpCommand},
        {"load", "append rows from a CSV file to a table", &runLoadCommand},
        {"calc", "evaluate one punch day from JSON and explain each value", &runCalcCommand},
        {"backup", "backs up the data folder, restores and lists archives", &runBackupCommand},
        {"export", "write a pay period's hours for a payroll package", &runExportCommand},
        {"import", "read punch data files into Import.DB", &runImportCommand},
        {"convert", "turn a period's imported punches into punch days", &runConvertCommand},
        {"authorise", "apply the supervisors' clock transactions to a period's punch days",
         &runAuthoriseCommand},
        {"simulate", "compare a period's punch days under a model's stored and changed rules", &runSimulateCommand},
        {"worklist", "list the punch days of a period that need a supervisor's look", &runWorklistCommand},
        {"delete", "delete a period's punch days and imported records", &runDeleteCommand},
        {"close", "close a period's dates: their punch days are no longer changed", &runCloseCommand},
        {"reopen", "reopen a period's closed dates, giving the reason", &runReopenCommand},
        {"journal", "list the journal of changes, as text, CSV or JSON", &runJournalCommand},
        {"verify", "check every table of the data folder and rebuild the damaged ones", &runVerifyCommand},
        {"report", "lay out a report and write it as PDF or as text", &runReportCommand},
        {"migrate", "read an older installation's Paradox tables into a store", &runMigrateCommand},
        {"store", "copy every table between a data folder and a PostgreSQL database", &runStoreCommand},
        {"run-day", "the nightly run: poll, import, convert, authorise, export, back up", &runRunDayCommand},
    };
    return commands;
}
