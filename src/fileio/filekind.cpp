/*
 * Tests the type bits of a stat mode one kind at a time and returns the matching French phrase. A
 * mode that matches none, a regular file included, gets the general last one.
 */
#include "filekind.h"

#include <sys/stat.h>
#include "posixcompat.h"

namespace chronodex::fileio {

QString fileKindName(mode_t mode) {
    if (S_ISFIFO(mode))
        return QStringLiteral("un tube nommé (FIFO)");
    if (S_ISCHR(mode))
        return QStringLiteral("un périphérique");
    if (S_ISBLK(mode))
        return QStringLiteral("un disque entier (périphérique bloc)");
    if (S_ISDIR(mode))
        return QStringLiteral("un dossier");
    if (S_ISSOCK(mode))
        return QStringLiteral("une prise de communication (socket)");
    return QStringLiteral("un fichier spécial");
}

}  // namespace chronodex::fileio
