#pragma once

#include <QString>
#include <QStringList>

namespace chronodex::backup {

// Archives keep full paths in lower case. On a file system that tells cases apart, a stored
// path is found again by taking, for each part of it, the existing entry whose name differs
// only in case; parts that do not exist yet keep the stored spelling.
namespace PathCase {

QString resolve(const QString& absolutePath);
// The same for the parts below a folder that is taken as it is.
QString resolveBelow(const QString& folder, const QStringList& parts);

}  // namespace PathCase

}  // namespace chronodex::backup
