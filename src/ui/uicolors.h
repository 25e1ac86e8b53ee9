#pragma once

#include <QColor>
#include <QWidget>

namespace chronodex::ui {

// The main window's blue: frame background, navigator bars and status bars.
inline QColor mainBlue() {
    return QColor(68, 131, 187);
}
// The light blue of field areas and dialogs.
inline QColor lightBlue() {
    return QColor(153, 188, 219);
}
inline QColor alarmRed() {
    return QColor(Qt::red);
}

// Paints a widget's own background in a colour (children keep theirs unless they are plain).
void paintBackground(QWidget* widget, const QColor& colour);

}  // namespace chronodex::ui
