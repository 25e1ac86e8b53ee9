/*
 * Maps an errno value to a fixed French phrase through one switch, with strerror() for the values
 * it does not list. It keeps no state and never reads errno itself, so a caller must save the
 * value before another call overwrites it.
 */
#include "systemerror.h"

#include <cerrno>
#include <cstring>

namespace chronodex::fileio {

QString systemErrorText(int error) {
    switch (error) {
        case ENOSPC:
#ifdef EDQUOT  // no disk quotas on Windows
        // A spent quota reads like a full disk: either way no more bytes can be stored.
        case EDQUOT:
#endif
            return QStringLiteral("le disque est plein");
        case EFBIG:
            return QStringLiteral("le fichier dépasse la taille permise");
        case EACCES:
        case EPERM:
            return QStringLiteral("l'accès est refusé");
        case EROFS:
            return QStringLiteral("le disque est en lecture seule");
        case ENOENT:
            return QStringLiteral("le dossier n'existe pas");
        case ENOTDIR:
            return QStringLiteral("une partie du chemin n'est pas un dossier");
        case EISDIR:
            return QStringLiteral("c'est un dossier");
        case ENAMETOOLONG:
            return QStringLiteral("le nom est trop long");
        case ELOOP:
            return QStringLiteral("les liens symboliques forment une boucle");
        case EIO:
            return QStringLiteral("erreur d'entrée-sortie du disque");
        case ENXIO:
            // Opening a named pipe for writing without blocking fails this way while nobody reads
            // it.
            return QStringLiteral("aucun programme ne lit ce tube nommé");
        case EPIPE:
            return QStringLiteral("le programme qui lisait ce tube l'a fermé");
        case EXDEV:
            return QStringLiteral("le fichier temporaire et le fichier sont sur deux disques différents");
        case EMFILE:
        case ENFILE:
            return QStringLiteral("trop de fichiers sont ouverts");
        default:
            // strerror() answers in the locale's encoding, and its buffer may be reused, so the
            // text is copied at once.
            return QString::fromLocal8Bit(std::strerror(error));
    }
}

}  // namespace chronodex::fileio
