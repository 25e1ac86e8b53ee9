#pragma once

#include <QByteArray>
#include <QString>

namespace chronodex::backup {

// Texts of an archive (title, names, the file-ID list) are 8-bit Windows-1252.
namespace ArchiveText {

// A text with a character that Windows-1252 lacks is written as UTF-8 instead, so that no
// file name is lost or changed; decode() recognises such names.
QByteArray encode(const QString& text);
// Valid UTF-8 with at least one multi-byte sequence is read as UTF-8, anything else as Windows-1252.
QString decode(const QByteArray& bytes);

}  // namespace ArchiveText

}  // namespace chronodex::backup
