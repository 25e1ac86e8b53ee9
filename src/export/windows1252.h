#pragma once

#include <QByteArray>
#include <QStringView>

namespace chronodex::exporting {

// Text as 8-bit Windows-1252 bytes, the code page the payroll packages read ("à" is 0xE0).
// A character the code page lacks becomes "?".
QByteArray toWindows1252(QStringView text);

}  // namespace chronodex::exporting
