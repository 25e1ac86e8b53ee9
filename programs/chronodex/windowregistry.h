#pragma once

namespace chronodex::core {
class TFormMain;
}

// Makes the windows of this program available to the main window's commands. A window that is
// not registered leaves its menu items disabled.
void registerChronodexWindows(chronodex::core::TFormMain& main);
