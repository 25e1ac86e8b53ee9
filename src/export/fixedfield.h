#pragma once

#include <QString>

namespace chronodex::exporting {

enum class FieldAlignment { Left, Right, Centre };

// A field of a fixed-length text line: the text cut to `width` when longer (its first
// characters are kept), padded with spaces when shorter: on the right when left-aligned, on
// the left when right-aligned, and on both sides when centred, the smaller half on the left.
QString fixedField(const QString& text, int width, FieldAlignment alignment);

}  // namespace chronodex::exporting
