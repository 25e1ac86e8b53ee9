/*
 * Cuts or pads a text to an exact width for fixed-length lines.
 */
#include "fixedfield.h"

namespace chronodex::exporting {

QString fixedField(const QString& text, int width, FieldAlignment alignment) {
    if (text.size() >= width)
        return text.left(width);
    const int spaces = width - int(text.size());
    switch (alignment) {
        case FieldAlignment::Left:
            return text + QString(spaces, QLatin1Char(' '));
        case FieldAlignment::Right:
            return QString(spaces, QLatin1Char(' ')) + text;
        case FieldAlignment::Centre:
            break;
    }
    // An odd space goes to the right: "abc" in width 8 leaves 5 spaces, 2 before the text and 3
    // after.
    const int left = spaces / 2;
    return QString(left, QLatin1Char(' ')) + text + QString(spaces - left, QLatin1Char(' '));
}

}  // namespace chronodex::exporting
