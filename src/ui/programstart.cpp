/*
 * Works on the raw arguments, so that both checks can run before any application object exists.
 * One looks for a help or version request, which a parser on a core application then answers; the
 * other looks for a display, and its absence is reported with status 2.
 */
#include "programstart.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>
#include <cstring>

namespace chronodex::ui {

bool asksForUsageOrVersion(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        // Whole arguments are compared, so "-v" matches and "-vh" does not.
        for (const char* option : {"-h", "--help", "-?", "--help-all", "-v", "--version"})
            if (std::strcmp(argv[i], option) == 0)
                return true;
    }
    return false;
}

int answerUsageOrVersion(int argc, char** argv, const QString& name,
                         void (*describe)(QCommandLineParser& parser)) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(name);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addVersionOption();
    describe(parser);
    // Prints the usage or the version and ends the program; an unknown option is named on
    // standard error with exit status 1.
    parser.process(app);
    // Reached only when the parser met neither option nor an error.
    return 0;
}

bool displayAvailable(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            return true;
    // An empty variable counts as unset; no connection is tried.
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

int refuseWithoutDisplay(const char* program) {
    std::fprintf(stderr,
                 "%s: this program opens windows and needs a display (DISPLAY or WAYLAND_DISPLAY);\n"
                 "'%s --help' describes its command line\n",
                 program, program);
    return 2;
}

}  // namespace chronodex::ui
