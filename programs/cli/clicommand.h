#pragma once

#include <QStringList>
#include <QTextStream>

// One subcommand of chronodex-cli. Each lives in its own file and is listed once in
// commands.cpp; `run` gets the arguments after the subcommand's name.
struct CliCommand {
    const char* name;
    const char* summary;
    int (*run)(const QStringList& args);
};

// The subcommands, in the order that --help lists them.
const QList<CliCommand>& cliCommands();

// Standard output and error as text streams (UTF-8).
QTextStream& cliOut();
QTextStream& cliErr();

// Prints "chronodex-cli <command>: <message>" on standard error and returns the exit status 2.
int cliUsageError(const char* command, const QString& message);
// Prints an error of the work itself and returns the exit status 1.
int cliFailure(const char* command, const QString& message);
