/*
 * Pushes a wait cursor on Qt's override stack and pops it again, so nesting works.
 */
#include "hourglass.h"

#include <QCursor>
#include <QGuiApplication>

namespace chronodex::core {

Hourglass::Hourglass() {
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

Hourglass::~Hourglass() {
    QGuiApplication::restoreOverrideCursor();
}

}  // namespace chronodex::core
