/*
 * Gives the subcommands shared console streams, each created on first use, and the error messages
 * that go with exit statuses 1 and 2.
 */
#include "clicommand.h"

#include <cstdio>

QTextStream& cliOut() {
    static QTextStream out(stdout);
    return out;
}

QTextStream& cliErr() {
    static QTextStream err(stderr);
    return err;
}

int cliUsageError(const char* command, const QString& message) {
    cliErr() << "chronodex-cli " << command << ": " << message << "\n"
             << "Try 'chronodex-cli " << command << " --help'.\n";
    cliErr().flush();
    return 2;
}

int cliFailure(const char* command, const QString& message) {
    cliErr() << "chronodex-cli " << command << ": " << message << "\n";
    cliErr().flush();
    return 1;
}
