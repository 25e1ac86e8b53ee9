#pragma once

#include <QString>

namespace chronodex::core {
class TFormMain;
}

// Once the main window is on screen: runs the menu item `menuItem` ("MTblDept") when given, saves what the
// screen shows of the main window (its first menu open) and of the period dialog to the files given (an empty
// name skips it), then ends the run.
// Used to keep the pictures of the README current.
void scheduleScreenshots(chronodex::core::TFormMain& main, const QString& mainFile, const QString& periodFile,
                         const QString& menuItem);
