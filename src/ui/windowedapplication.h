#pragma once

#include <QIcon>
#include <QString>

class QApplication;

namespace chronodex::ui {

// What every program with windows does once after creating its application: its name (the
// settings and the window manager use it), Qt's own texts in French, and the suite's icon on
// every window, so that no window shows the toolkit's logo, and the keyboard conventions (a clear
// focus mark, Enter presses a focused button). False when Qt's French texts are
// not installed (they stay English then; the program still runs).
bool setUpWindowedApplication(QApplication& app, const QString& name);

// The suite's icon: a clock face in the main window's blue, drawn at each usual size so that it
// stays sharp in title bars, child-window frames and task bars.
QIcon applicationIcon();

}  // namespace chronodex::ui
