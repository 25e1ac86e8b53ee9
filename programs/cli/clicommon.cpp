/*
 * Gives the subcommands their output streams, error reports and argument checks. Two flags tie the
 * reports together: one says that JSON was asked for, the other that a JSON document has been
 * printed. A failure adds its own JSON object only when the first is set and the second is not, so
 * it never follows a result with a second document.
 */
#include "clicommand.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <limits>

#include "clilanguage.h"

namespace {

bool jsonAsked = false;
bool jsonPrinted = false;

void printFailureJson(const char* command, int status, const QString& message) {
    if (!jsonAsked || jsonPrinted)
        return;
    cliPrintJson(QJsonObject{
        {"ok", false}, {"command", QString::fromUtf8(command)}, {"status", status}, {"error", message}});
}

}  // namespace

QTextStream& cliOut() {
    static QTextStream out(stdout);
    return out;
}

QTextStream& cliErr() {
    static QTextStream err(stderr);
    return err;
}

void cliSetJson(bool json) {
    jsonAsked = json;
}

bool cliJson() {
    return jsonAsked;
}

void cliPrintJson(const QJsonDocument& document) {
    cliOut() << document.toJson(QJsonDocument::Indented);
    cliOut().flush();
    jsonPrinted = true;
}

void cliPrintJson(const QJsonObject& object) {
    cliPrintJson(QJsonDocument(object));
}

int cliUsageError(const char* command, const QString& message) {
    printFailureJson(command, 2, message);
    // The hint names only the first word of the command: for "a b" it points to the help of "a".
    cliErr() << "chronodex-cli " << command << ": " << message << "\n"
             << cliText("Voir « chronodex-cli %1 --help ».", "Try 'chronodex-cli %1 --help'.")
                    .arg(QString::fromUtf8(command).section(QLatin1Char(' '), 0, 0))
             << "\n";
    cliErr().flush();
    return 2;
}

int cliFailure(const char* command, const QString& message) {
    printFailureJson(command, 1, message);
    cliErr() << "chronodex-cli " << command << ": " << message << "\n";
    cliErr().flush();
    return 1;
}

// "--" and "-h" count as options; "-1" does not, as its second character is no letter, and a lone
// "-" is too short, which the size test settles before at(1) is read.
bool cliLooksLikeOption(const QString& arg) {
    return arg.startsWith(QLatin1String("--")) ||
           (arg.size() >= 2 && arg.front() == QLatin1Char('-') && arg.at(1).isLetter());
}

int cliOptionLikeValue(const char* command, const QString& what, const QString& value) {
    return cliUsageError(command, cliText("« %1 » ressemble à une option et non à la valeur attendue "
                                          "pour %2 : rien n'est changé",
                                          "\"%1\" looks like an option, not the value expected for %2: "
                                          "nothing is changed")
                                      .arg(value, what));
}

QString cliNumberProblem(const QString& option, const QString& text, int* value) {
    bool ok = false;
    // Read as 64 bits so that 2147483648 still parses and is refused by the range test, not cut
    // down by the cast. Text too large even for that clears ok. `value` is written only on
    // success.
    const qlonglong n = text.toLongLong(&ok);
    if (ok && n >= 0 && n <= std::numeric_limits<int>::max()) {
        *value = int(n);
        return {};
    }
    return cliText("%1 « %2 » n'est pas un nombre entier de 0 à %3",
                   "%1 \"%2\" is not a whole number from 0 to %3")
        .arg(option, text)
        .arg(std::numeric_limits<int>::max());
}
