/*
 * Pads through rightJustified, whose false argument keeps longer values from being cut.
 */
#include "leftpadstring.h"

namespace chronodex::exporting {

QString LeftPadString(const QString& value, QChar pad, int width) {
    return value.rightJustified(width, pad, false);
}

}  // namespace chronodex::exporting
