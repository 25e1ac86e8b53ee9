#pragma once

#include <QString>

class QCommandLineParser;

namespace chronodex::ui {

// A program with windows answers --help and --version on its terminal, where an installer, a
// packaging tool or a man page generator asks for them without any display; so the command line
// is looked at before the window system is needed.
bool asksForUsageOrVersion(int argc, char** argv);

// Answers --help or --version with a core application only (no window system), prints what
// QCommandLineParser prints for them and returns the exit status. `describe` adds the program's
// own options to the parser, which has the help and version options already. The program has
// set its version (QCoreApplication::setApplicationVersion) before.
int answerUsageOrVersion(int argc, char** argv, const QString& name,
                         void (*describe)(QCommandLineParser& parser));

// Whether a window system can be reached: a display, a Wayland socket, or a platform chosen in
// QT_QPA_PLATFORM (offscreen for the tests) or with -platform on the command line. Without one,
// opening a window would abort the program.
bool displayAvailable(int argc, char** argv);

// The line a program with windows prints on standard error when there is no display (exit 2).
int refuseWithoutDisplay(const char* program);

}  // namespace chronodex::ui
