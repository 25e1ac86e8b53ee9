/*
 * Turns Enter and the arrow keys into focus moves. attach stores the key set as a property of the
 * control and installs the filter; eventFilter reads it back at each key press and has moveFocus
 * walk the tab chain.
 */
#include "keynavigation.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QWidget>

namespace chronodex::ui {

namespace {
const char* kKeysProperty = "chronodexNavigationKeys";

// Moves the focus along the window's tab chain, skipping what cannot take it.
void moveFocus(QWidget* from, bool forward) {
    QWidget* w = from;
    // The chain is a ring: coming back to the start ends the walk when nothing else can take the
    // focus.
    do {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
    } while (w != from && !(w->isEnabled() && w->isVisible() && (w->focusPolicy() & Qt::TabFocus)));
    w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}
}  // namespace

void KeyNavigation::attach(QWidget* control, Keys keys) {
    control->setProperty(kKeysProperty, int(keys));
    control->installEventFilter(this);
}

bool KeyNavigation::isAttached(const QWidget* control) {
    // EnterOnly is stored as 0, so the property's validity is tested, not its value.
    return control->property(kKeysProperty).isValid();
}

bool KeyNavigation::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* w = qobject_cast<QWidget*>(watched);
    auto* combo = qobject_cast<QComboBox*>(watched);
    // An open drop-down list keeps its keys for choosing an entry.
    if (!w || (combo && combo->view()->isVisible()))
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool arrows = w->property(kKeysProperty).toInt() == EnterAndArrows;
    if (key == Qt::Key_Return || key == Qt::Key_Enter || (arrows && key == Qt::Key_Down)) {
        moveFocus(w, true);
        return true;
    }
    if (arrows && key == Qt::Key_Up) {
        moveFocus(w, false);
        return true;
    }
    return false;
}

}  // namespace chronodex::ui
