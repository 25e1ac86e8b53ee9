#pragma once

class QBoxLayout;
class QWidget;

namespace chronodex::ui {

// Puts a dialog in the middle of the screen when it has no window on screen to open over: at
// start-up the main window is not shown yet, and a dialog placed over it would open at the
// screen's top-left corner. A dialog whose parent window is on screen is left where Qt puts it.
void centreOnScreenUnlessOwnerShown(QWidget* dialog);

// The width a top-level window needs for its whole title beside the title bar's icon and
// buttons: a dialog that sizes to its few controls had its title cut ("Entre…ation").
int widthForTitle(const QWidget* window);
// Keeps a dialog laid out by `layout` at least as wide as its title needs, whatever the
// layout's size constraint.
void keepTitleWhole(QWidget* window, QBoxLayout* layout);

// The parent a message box should open over: `parent` when its window is on screen, none
// otherwise (a box without parent opens in the middle of the screen).
QWidget* shownOwner(QWidget* parent);

}  // namespace chronodex::ui
