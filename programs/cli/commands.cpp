#include "clicommand.h"

// Each subcommand's entry, defined in its own file.
int runBackupCommand(const QStringList& args);

const QList<CliCommand>& cliCommands()
{
    static const QList<CliCommand> commands = {
        {"backup", "backs up the data folder, restores and lists archives", &runBackupCommand},
    };
    return commands;
}
