#include <QCoreApplication>
#include <QGuiApplication>
#include <cstring>
#include <memory>

#include "clicommand.h"
#include "core/commandlinewildcards.h"
#include "clilanguage.h"

namespace {

void printHelp() {
    cliOut() << cliText(
        "Usage : chronodex-cli <commande> [options]\n"
        "Fait le travail de la suite Chronodex sans fenêtres.\n\nCommandes :\n",
        "Usage: chronodex-cli <command> [options]\n"
        "Drives the work of the Chronodex suite without windows.\n\nCommands:\n");
    for (const CliCommand& c : cliCommands())
        cliOut() << "  " << QString::fromLatin1(c.name).leftJustified(12) << c.summary << "\n";
    cliOut() << cliText(
        "\n« chronodex-cli <commande> --help » décrit une commande.\n"
        "Statut de sortie : 0 fait, 1 échec du travail, 2 ligne de commande fautive.\n",
        "\n'chronodex-cli <command> --help' describes a command.\n"
        "Exit status: 0 done, 1 the work failed, 2 a wrong command line.\n");
    cliOut().flush();
}

// Qt's own diagnostics ("QStandardPaths: XDG_RUNTIME_DIR not set", font warnings of the offscreen
// platform) are not ours: a scheduler mails whatever reaches standard error every night. They are
// dropped unless CHRONODEX_QT_DEBUG is set; a fatal one still ends the program.
void quietQtMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    static const bool shown = !qEnvironmentVariableIsEmpty("CHRONODEX_QT_DEBUG");
    if (shown || type == QtFatalMsg) {
        cliErr() << "Qt: " << message << "\n";
        cliErr().flush();
    }
}

}  // namespace

int main(int argc, char** argv) {
    qInstallMessageHandler(quietQtMessages);
    // Reports lay out text in fonts, which needs the GUI module; no window is ever shown.
    const bool needsFonts =
        argc > 1 && (std::strcmp(argv[1], "report") == 0 || std::strcmp(argv[1], "run-day") == 0);
    // Windows' windowless platform with the system's fonts is "minimal" ("offscreen" is built
    // there only with FreeType).
    if (needsFonts && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", chronodex::fileio::kHostPlatform == chronodex::fileio::HostPlatform::Windows
                                       ? "minimal"
                                       : "offscreen");
    std::unique_ptr<QCoreApplication> application = needsFonts
                                                        ? std::make_unique<QGuiApplication>(argc, argv)
                                                        : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication& app = *application;
    QCoreApplication::setApplicationName("chronodex-cli");
    applyInstallationLanguageFromSettings();
    QStringList args = chronodex::core::expandWildcards(app.arguments().mid(1));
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
    cliErr() << "chronodex-cli: " << cliText("commande inconnue « %1 »", "unknown command '%1'").arg(name)
             << "\n";
    cliErr().flush();
    printHelp();
    return 2;
}
