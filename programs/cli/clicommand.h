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

// --json was asked for: a failure is then also told on standard output, as
// {"ok": false, "command": ..., "status": 1 or 2, "error": ...}, unless the command has printed
// its JSON result already (that result carries "ok" and "error" itself).
void cliSetJson(bool json);
bool cliJson();
// Prints a command's JSON result on standard output.
void cliPrintJson(const class QJsonDocument& document);
void cliPrintJson(const class QJsonObject& object);

// Whether an argument found where a value is expected looks like an option ("--driver", "-h"):
// then the option before it was given without its value, and the argument is not taken as one.
// A negative number ("-1") is not option-like: the number's own check refuses it if it must.
bool cliLooksLikeOption(const QString& arg);
// Prints that `value`, given for `what` (an option, or the kind of argument expected), looks like
// an option, and returns the exit status 2.
int cliOptionLikeValue(const char* command, const QString& what, const QString& value);
// Reads the number of an option that names a branch, an employee or a department: a whole number
// from 0 to 2147483647. Returns what is wrong with `text` (empty when it is such a number).
QString cliNumberProblem(const QString& option, const QString& text, int* value);
