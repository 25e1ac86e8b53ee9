#include <QCoreApplication>
#include <QGuiApplication>
#include <cstring>
#include <memory>

#include "clicommand.h"

namespace {

void printHelp() {
    cliOut() << "Usage: chronodex-cli <command> [options]\n"
                "Drives the work of the Chronodex suite without windows.\n\nCommands:\n";
    for (const CliCommand& c : cliCommands())
        cliOut() << "  " << QString::fromLatin1(c.name).leftJustified(12) << c.summary << "\n";
    cliOut() << "\n'chronodex-cli <command> --help' describes a command.\n";
    cliOut().flush();
}

}  // namespace

int main(int argc, char** argv) {
    // Reports lay out text in fonts, which needs the GUI module; no window is ever shown.
    const bool needsFonts = argc > 1 && std::strcmp(argv[1], "report") == 0;
    if (needsFonts && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> application = needsFonts
                                                        ? std::make_unique<QGuiApplication>(argc, argv)
                                                        : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication& app = *application;
    QCoreApplication::setApplicationName("chronodex-cli");
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || args.first() == "--help" || args.first() == "-h") {
        printHelp();
        return args.isEmpty() ? 2 : 0;
    }
    if (args.first() == "--version") {
        cliOut() << "chronodex-cli " << CHRONODEX_VERSION << "\n";
        cliOut().flush();
        return 0;
    }
    const QString name = args.takeFirst();
    for (const CliCommand& c : cliCommands()) {
        if (name == QLatin1String(c.name)) {
            const int status = c.run(args);
            cliOut().flush();
            cliErr().flush();
            return status;
        }
    }
    cliErr() << "chronodex-cli: unknown command '" << name << "'\n";
    cliErr().flush();
    printHelp();
    return 2;
}
