#pragma once

class QApplication;

// The start-up of the main program: the shared data module, the main window and its creation
// sequence, the date picker, then the message loop. Returns the exit status.
int runChronodex(QApplication& app);
