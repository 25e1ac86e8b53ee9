/*
 * Climbs from the widget itself to the nearest QMdiSubWindow and closes that, or else closes the
 * widget's top-level window.
 */
#include "hostwindow.h"

#include <QMdiSubWindow>
#include <QWidget>

namespace chronodex::reports {

void closeHostWindow(QWidget* widget) {
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w)) {
            sub->close();
            return;
        }
    widget->window()->close();
}

}  // namespace chronodex::reports
