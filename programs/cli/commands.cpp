#include "clicommand.h"

// Each subcommand's entry, defined in its own file.
int runCalcCommand(const QStringList& args);

const QList<CliCommand>& cliCommands() {
    static const QList<CliCommand> commands = {
        {"calc", "evaluate one punch day from JSON and explain each value", &runCalcCommand},
    };
    return commands;
}
