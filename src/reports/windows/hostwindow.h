#pragma once

class QWidget;

namespace chronodex::reports {

// Closes the child window of the main window's frame that holds `widget`; a widget shown on its
// own (a test) closes its own window. QWidget::window() would be the main window: a child window
// of the frame is not a window of its own, and closing the main window ends the program.
void closeHostWindow(QWidget* widget);

}  // namespace chronodex::reports
