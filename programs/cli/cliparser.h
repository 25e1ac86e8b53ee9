#pragma once

#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <optional>

// The one option parser of chronodex-cli's commands, so that every command refuses the same
// faults with the same messages and exit statuses: 0 done, 1 the work failed, 2 a usage error
// (an unknown option, an option without its value or with a value that is an option, an argument
// too many or too few). --help (-h) prints the command's usage and ends with 0. --json, when the
// command declares it, makes failures print {"ok": false, "command": ..., "error": ...} on standard
// output as well (see cliFailure).
//
// A command file uses it like this:
//
//     int runFooCommand(const QStringList& args) {
//         CliParser parser("foo", kFooUsage);       // kFooUsage: the --help text
//         parser.addValueOption("reject");          // --reject FILE
//         parser.addFlag("json");                   // --json
//         parser.setPositionals(1, -1, cliText("il manque le fichier", "FILE is missing"));
//         if (const std::optional<int> status = parser.parse(args))
//             return *status;                       // --help shown, or a usage error printed
//         ... parser.value("reject"), parser.isSet("json"), parser.positionals() ...
//         return failed ? cliFailure("foo", why) : 0;
//     }
//
// Commands with a verb ("alias set", "backup create") take the verb as their first positional, or
// give each verb its own parser over the arguments after it. A command that works on a period adds
// addSelectionOptions(parser, ...) and reads them with readSelectionOptions and resolveSelection
// (cliperiod.h), then prints selectionText / selectionJson of what it used. Its texts go through
// cliText(french, english) (clilanguage.h), its JSON result through cliPrintJson with "ok" and, on
// a failure, "error".
class CliParser {
public:
    CliParser(QString command, QString usage);

    void addFlag(const QString& name);
    void addValueOption(const QString& name);
    // A value option that may be given more than once (values() gives them all).
    void addRepeatedOption(const QString& name) { addValueOption(name); }
    // The number of arguments that are not options: from `min` to `max` (-1: no limit); `missing`
    // says what is missing when fewer are given.
    void setPositionals(int min, int max, QString missing = {});

    // Parses `args` (the arguments after the command's name). Returns nothing when the command
    // goes on, else the exit status: 0 after printing the usage, 2 after printing a usage error.
    std::optional<int> parse(const QStringList& args);

    bool isSet(const QString& name) const { return m_parser.isSet(name); }
    QString value(const QString& name) const { return m_parser.value(name); }
    QStringList values(const QString& name) const { return m_parser.values(name); }
    QStringList positionals() const { return m_parser.positionalArguments(); }
    const QString& command() const { return m_command; }

private:
    QString m_command;
    QString m_usage;
    QCommandLineParser m_parser;
    QStringList m_valueOptions;
    int m_minPositionals = 0;
    int m_maxPositionals = 0;
    QString m_missing;
};
