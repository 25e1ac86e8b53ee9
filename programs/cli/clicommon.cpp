#include "clicommand.h"

#include <cstdio>
#include <limits>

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

bool cliLooksLikeOption(const QString& arg) {
    return arg.startsWith(QLatin1String("--")) ||
           (arg.size() >= 2 && arg.front() == QLatin1Char('-') && arg.at(1).isLetter());
}

int cliOptionLikeValue(const char* command, const QString& what, const QString& value) {
    return cliUsageError(command, QStringLiteral("« %1 » ressemble à une option et non à la valeur attendue "
                                                 "pour %2 : rien n'est changé")
                                      .arg(value, what));
}

QString cliNumberProblem(const QString& option, const QString& text, int* value) {
    bool ok = false;
    const qlonglong n = text.toLongLong(&ok);
    if (ok && n >= 0 && n <= std::numeric_limits<int>::max()) {
        *value = int(n);
        return {};
    }
    return QStringLiteral("%1 « %2 » n'est pas un nombre entier de 0 à %3")
        .arg(option, text)
        .arg(std::numeric_limits<int>::max());
}
