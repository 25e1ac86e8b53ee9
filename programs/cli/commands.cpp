#include "clicommand.h"

// Each subcommand's entry, defined in its own file.

const QList<CliCommand>& cliCommands()
{
    static const QList<CliCommand> commands = {
    };
    return commands;
}
