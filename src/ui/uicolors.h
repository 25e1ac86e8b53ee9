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
// The light green of a data window's key and identity fields.
inline QColor keyFieldGreen() {
    return QColor(162, 227, 159);
}
// The yellow of search boxes.
inline QColor searchYellow() {
    return QColor(Qt::yellow);
}
inline QColor alarmRed() {
    return QColor(Qt::red);
}

// Paints a widget's own background in a colour (children keep theirs unless they are plain).
void paintBackground(QWidget* widget, const QColor& colour);
// Paints the area where an edit field, a combo box or its list shows its text.
void paintFieldBackground(QWidget* field, const QColor& colour);

}  // namespace chronodex::ui
