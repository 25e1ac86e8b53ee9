#include "screenplacement.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace chronodex::ui {

QWidget* shownOwner(QWidget* parent) {
    return parent && parent->window()->isVisible() ? parent : nullptr;
}

int widthForTitle(const QWidget* window) {
    // The window manager draws the title in its own font, often bold and larger: the bold
    // application font with a margin, plus room for the icon and three buttons.
    QFont font = QApplication::font();
    font.setBold(true);
    const int titleBar = 4 * 32;
    return QFontMetrics(font).horizontalAdvance(window->windowTitle()) * 6 / 5 + titleBar;
}

void keepTitleWhole(QWidget* window, QBoxLayout* layout) {
    // A spacer in the layout, not a minimum width: a layout that fixes the window's size at its
    // own size hint ignores the window's minimum.
    layout->addSpacerItem(new QSpacerItem(widthForTitle(window), 0, QSizePolicy::Fixed, QSizePolicy::Fixed));
}

void centreOnScreenUnlessOwnerShown(QWidget* dialog) {
    if (shownOwner(dialog->parentWidget()))
        return;
    QScreen* screen = dialog->screen() ? dialog->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    dialog->adjustSize();
    QRect frame = dialog->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    dialog->move(frame.topLeft());
}

}  // namespace chronodex::ui
