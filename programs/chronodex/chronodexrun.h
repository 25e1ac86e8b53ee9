#pragma once

class QApplication;
class QCommandLineParser;

// The start-up of the main program: the shared data module, the main window and its creation
// sequence, the date picker, then the message loop. Returns the exit status.
int runChronodex(QApplication& app);

// The main program's own options, for the start-up and for --help (answered without a display).
void describeChronodexOptions(QCommandLineParser& parser);
