#pragma once

#include <QString>

namespace chronodex::exporting {

// Left-pads `value` with `pad` up to `width` characters. A longer value is returned whole: the
// payroll files would rather have a longer record than a wrong number.
QString LeftPadString(const QString& value, QChar pad, int width);

}  // namespace chronodex::exporting
