/*
 * Words what goes wrong in a migration as French text for the clerk and the report. The functions
 * hold no state between calls: the caller finds the trouble, passes its numbers and names, and
 * gets a string back. Most fill one fixed sentence; a few first choose the sentence by a system
 * error, a file type or the Paradox library's own text. Many are reached through the table reader,
 * which turns a failure reported by its child process into one of these calls.
 */
#include "migrationmessages.h"

#include <QRegularExpression>

#include "fileio/systemerror.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace chronodex::migration::messages {

QString notANumber() {
    return QStringLiteral("ce n'est pas un nombre");
}

QString notLogical() {
    return QStringLiteral("ce n'est ni vrai ni faux");
}

QString notADate() {
    return QStringLiteral("ce n'est pas une date du calendrier");
}

QString notATime() {
    return QStringLiteral("ce n'est pas une heure de la journée");
}

QString typeNotRead(const QString& type, int length) {
    return QStringLiteral("un champ de type %1 sur %2 octets ne peut pas être lu").arg(type).arg(length);
}

QString fieldNotInStore(const QString& field) {
    return QStringLiteral("le champ %1 n'existe pas dans la base : il n'est pas repris").arg(field);
}

// "Il reste vide" matches what migrateTable does: a store field whose source is -1 gets an empty
// db::Value in each row.
QString fieldMissing(const QString& field) {
    return QStringLiteral("le champ %1 manque dans la table Paradox : il reste vide").arg(field);
}

// The three texts go into one arg() call, which fills the markers in a single pass. Chained calls
// would take a field name such as "A%2" for a marker and put the next text inside it.
QString fieldTypeDiffers(const QString& field, const QString& paradoxType, const QString& storeType) {
    return QStringLiteral(
               "le champ %1 est de type %2 dans la table Paradox et %3 dans la base : "
               "il n'est pas repris")
        .arg(field, paradoxType, storeType);
}

// "Déjà repris" holds because migrateTable empties the store's table first, in the same
// transaction: the record that owns the key came from the same Paradox file.
QString keyRefused() {
    return QStringLiteral("un enregistrement de même clé est déjà repris");
}

// Takes an errno value. The entry was listed in the folder before it was opened, so ENOENT is
// worded as a link whose target is absent, not as a missing file.
QString cannotOpenTable(int systemError) {
    switch (systemError) {
        case ENOENT:
            return QStringLiteral("le fichier est un lien qui ne mène à aucun fichier");
        case ELOOP:
            return QStringLiteral("le fichier est un lien qui renvoie à lui-même");
        case EACCES:
        case EPERM:
            return QStringLiteral("vous n'avez pas le droit de lire ce fichier");
        default:
            return QStringLiteral("le fichier ne peut pas être ouvert en lecture (%1)")
                .arg(fileio::systemErrorText(systemError));
    }
}

// Expects the type bits of st_mode alone. A folder's full mode, octal 040755, equals none of the
// cases and would get the general text; masked with S_IFMT it is 040000, S_IFDIR.
QString notRegularFile(std::uint32_t fileType) {
    switch (fileType) {
        case S_IFDIR:
            return QStringLiteral("ce n'est pas un fichier mais un dossier");
        case S_IFIFO:
            return QStringLiteral("ce n'est pas un fichier mais un tube de communication");
        default:
            return QStringLiteral("ce n'est pas un fichier ordinaire");
    }
}

QString blockLoop(qint64 block) {
    return QStringLiteral("la liste des blocs de données revient au bloc %1 : le fichier est endommagé")
        .arg(block);
}

QString badBlock(qint64 block) {
    return QStringLiteral("le bloc de données %1 est endommagé").arg(block);
}

QString twoSpellings(const QStringList& files) {
    return QStringLiteral(
               "le dossier contient cette table sous plusieurs noms (%1) : aucun n'est repris, "
               "ne gardez que le bon fichier et recommencez")
        .arg(files.join(QStringLiteral(", ")));
}

// The pattern may match anywhere in the detail: "unknown file type (5)" yields the French sentence
// followed by "type de fichier 5". An empty or other detail yields the plain sentence.
QString notParadox(const QString& detail) {
    const QString text = QStringLiteral("ce n'est pas une table Paradox lisible");
    // The detail comes from the Paradox library, in English: the one the clerk meets (an index
    // or another file under a table's name) is said in French, the others are left out.
    static const QRegularExpression fileType(QStringLiteral("unknown file type \\((\\d+)\\)"));
    if (const QRegularExpressionMatch m = fileType.match(detail); m.hasMatch())
        return QStringLiteral("%1 (le fichier n'est pas une table de données : type de fichier %2)")
            .arg(text, m.captured(1));
    return text;
}

QString encrypted() {
    return QStringLiteral("la table est protégée par un mot de passe");
}

QString truncated(qint64 expectedBytes, qint64 actualBytes) {
    return QStringLiteral(
               "le fichier est tronqué : ses enregistrements vont jusqu'à l'octet %1, il n'en a que %2")
        .arg(expectedBytes)
        .arg(actualBytes);
}

QString recordUnreadable(qint64 record, qint64 announced) {
    return QStringLiteral("l'enregistrement %1 des %2 qu'annonce l'en-tête ne peut pas être lu")
        .arg(record)
        .arg(announced);
}

QString countMismatch(qint64 announced, qint64 inBlocks) {
    return QStringLiteral("l'en-tête annonce %1 enregistrements, les blocs de données en contiennent %2")
        .arg(announced)
        .arg(inBlocks);
}

QString badLayout(qint64 fieldBytes, qint64 recordSize) {
    return QStringLiteral("les champs occupent %1 octets, l'en-tête annonce des enregistrements de %2")
        .arg(fieldBytes)
        .arg(recordSize);
}

QString unknownCodePage(const QString& codePage) {
    return QStringLiteral("la page de codes %1 de la table n'est pas connue : ce texte ne peut être lu")
        .arg(codePage);
}

QString notInCodePage(const QString& codePage) {
    return QStringLiteral("ce texte n'est pas valide dans la page de codes %1 de la table").arg(codePage);
}

// Both texts go into a single arg() call, so a percent sign in the program's path stays as it is.
QString readerMissing(const QString& program, const QString& why) {
    return QStringLiteral("le lecteur de tables Paradox %1 ne démarre pas (%2)").arg(program, why);
}

QString readerGarbled() {
    return QStringLiteral("la lecture de la table a donné des données incohérentes");
}

QString readerCrashed() {
    return QStringLiteral("la lecture de la table s'est arrêtée brutalement : le fichier est endommagé");
}

QString readerEndedEarly(int status) {
    return QStringLiteral("la lecture de la table s'est arrêtée avant la fin (code %1)").arg(status);
}

// The reader passes its limit in whole seconds, cut down from milliseconds: 20000 gives 20.
QString readerHung(int seconds) {
    return QStringLiteral(
               "la lecture de la table ne répond plus depuis %1 secondes : "
               "le fichier est sans doute endommagé")
        .arg(seconds);
}

QString stopped() {
    return QStringLiteral("la migration a été arrêtée");
}

QString noParadoxTables(const QString& folder) {
    return QStringLiteral("Le dossier %1 ne contient aucune table Paradox du logiciel.").arg(folder);
}

QString storeHoldsPunchDays(const QString& folder) {
    return QStringLiteral(
               "La base du dossier %1 contient déjà des journées de pointage : "
               "la migration les remplacerait.")
        .arg(folder);
}

// Goes into the report as a note only: migrateTables does not count this file as a failed table.
QString dbaseLeftAlone(const QString& file) {
    return QStringLiteral("%1 n'est pas repris : chaque exportation l'écrit à nouveau").arg(file);
}

}  // namespace chronodex::migration::messages
