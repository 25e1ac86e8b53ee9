#include "uicolors.h"

#include <QPalette>

namespace chronodex::ui {

void paintBackground(QWidget* widget, const QColor& colour) {
    QPalette p = widget->palette();
    p.setColor(QPalette::Window, colour);
    widget->setPalette(p);
    widget->setAutoFillBackground(true);
}

}  // namespace chronodex::ui
