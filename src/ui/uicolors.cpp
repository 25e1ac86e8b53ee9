/*
 * Recolours a widget by editing a copy of its palette and setting it back, so the other palette
 * roles keep their colours.
 */
#include "uicolors.h"

#include <QPalette>

namespace chronodex::ui {

void paintBackground(QWidget* widget, const QColor& colour) {
    QPalette p = widget->palette();
    p.setColor(QPalette::Window, colour);
    widget->setPalette(p);
    // Without this, Qt leaves a plain child widget unfilled and the parent shows through.
    widget->setAutoFillBackground(true);
}

void paintFieldBackground(QWidget* field, const QColor& colour) {
    QPalette p = field->palette();
    p.setColor(QPalette::Base, colour);
    p.setColor(QPalette::Button, colour);
    field->setPalette(p);
}

}  // namespace chronodex::ui
