/*
 * Builds the French texts of the data engine's errors, one function for each text, with no state
 * and nothing written or logged. Some functions return a whole sentence, ready to be a DbError
 * message. Others return a lower-case clause or phrase without a full stop, which the caller
 * passes as the `why` or `doing` argument of a sentence function such as valueDoesNotFit(),
 * storeFailure() or dbaseFileError(). The grammar of each piece therefore has to match the
 * sentence that receives it. storeReason() also translates SQLite result codes into such clauses.
 */
#include "enginemessages.h"

#include <sqlite3.h>

namespace chronodex::db::messages {

QString keyViolation(const QString& table) {
    return QStringLiteral("Violation de clé dans la table %1 : un enregistrement porte déjà cette clé.")
        .arg(table);
}
QString unknownTable(const QString& table) {
    return QStringLiteral("La table %1 n'existe pas.").arg(table);
}
// Both names go to arg() in one call, which fills the markers in a single pass: a folder whose
// name itself holds "%1" is shown as it is. Chained calls would search the inserted text again.
QString unknownTableIn(const QString& table, const QString& folder) {
    return QStringLiteral("La table %1 n'existe pas dans %2.").arg(table, folder);
}
QString unknownField(const QString& field, const QString& table) {
    return QStringLiteral("Le champ %1 n'existe pas dans la table %2.").arg(field, table);
}
QString fieldNotLogical(const QString& field, const QString& table) {
    return QStringLiteral("Le champ %1 de la table %2 n'est pas un champ logique.").arg(field, table);
}
QString unknownIndex(const QString& index, const QString& table) {
    return QStringLiteral("L'index %1 n'existe pas pour la table %2.").arg(index, table);
}
// Markers are numbered by argument, not by their place in the sentence: the table is %2 although
// it is read first. Reordering the French words needs no change to the arguments.
QString noIndexForFields(const QString& fields, const QString& table) {
    return QStringLiteral("Aucun index de la table %2 ne porte sur les champs %1.").arg(fields, table);
}
QString noIndexForKey(const QString& table) {
    return QStringLiteral("Aucun index de la table %1 ne convient à cette clé.").arg(table);
}
QString masterNotOpen(const QString& table) {
    return QStringLiteral("La table maître de %1 n'est pas ouverte.").arg(table);
}
// The first argument is the table whose index is too short, the second the one it is linked to.
// Both are plain strings, so swapping them still compiles and blames the wrong table.
QString linkLongerThanIndex(const QString& table, const QString& master) {
    return QStringLiteral("L'index de la table %1 a moins de champs que le lien avec %2.").arg(table, master);
}
QString tableClosed(const QString& table) {
    return QStringLiteral("La table %1 est fermée : cette opération est impossible.").arg(table);
}
QString notEditing(const QString& table) {
    return QStringLiteral("La table %1 n'est ni en modification ni en insertion.").arg(table);
}
// Adjacent literals are joined as they stand, so the blank before the closing quote is part of the
// sentence; without it "être" and "modifié" would run together. The same holds for the other texts
// split over several lines.
QString partialRecord(const QString& table) {
    return QStringLiteral(
               "La table %1 a été lue en partie seulement : cet enregistrement ne peut pas être "
               "modifié ni réécrit.")
        .arg(table);
}
QString noRecordToDelete(const QString& table) {
    return QStringLiteral("La table %1 n'a aucun enregistrement à supprimer.").arg(table);
}
QString recordDeletedByOther(const QString& table) {
    return QStringLiteral("L'enregistrement a été supprimé par un autre utilisateur dans la table %1.")
        .arg(table);
}
QString heldChangesPending(const QString& table) {
    return QStringLiteral("Appliquez ou annulez d'abord les modifications en attente de la table %1.")
        .arg(table);
}
QString dbaseOfExportFolder(const QString& table) {
    return QStringLiteral("%1 est un fichier dBASE du dossier d'exportation.").arg(table);
}
QString emptySystemRecord() {
    return QStringLiteral("La table System.db ne contient aucun enregistrement.");
}

// Supplies the colon before `why` and the full stop after it, so `why` has to be a clause without
// its own stop. With notFinite() the sentence ends "de la table T : le nombre n'est pas fini."
QString valueDoesNotFit(const QString& field, const QString& table, const QString& why) {
    return QStringLiteral("La valeur ne convient pas au champ %1 de la table %2 : %3.")
        .arg(field, table, why);
}
// The first arg() fills %1, the second the lowest marker left, %2, so the order of the calls
// matters: 31 and 30 give "un texte de 31 caractères dépasse les 30 permis".
QString textTooLong(int length, int size) {
    return QStringLiteral("un texte de %1 caractères dépasse les %2 permis").arg(length).arg(size);
}
// The code is formatted on its own first, as four hexadecimal digits padded with zeros, then put
// in capitals: a line feed, 10, gives "000a", then "U+000A". Doing it apart keeps toUpper() away
// from the French words. The cast to int makes arg() treat the code as a number, and the position
// is printed as given, with nothing added.
QString controlCharacter(char16_t code, qsizetype position) {
    return QStringLiteral(
               "le texte contient en position %2 le caractère de contrôle U+%1 (saut de ligne, "
               "tabulation ou autre), qu'aucun texte ne peut contenir")
        .arg(QStringLiteral("%1").arg(int(code), 4, 16, QLatin1Char('0')).toUpper(),
             QString::number(position));
}
// Takes finished text rather than numbers, so the caller chooses the decimals. The dBASE range
// check passes the value with two decimals and the limits in short form: "1000000.00 n'est pas
// entre 0 et 999999".
QString outsideRange(const QString& value, const QString& low, const QString& high) {
    return QStringLiteral("%1 n'est pas entre %2 et %3").arg(value, low, high);
}
QString notFinite() {
    return QStringLiteral("le nombre n'est pas fini");
}
QString notTimeOfDay(double value) {
    return QStringLiteral("%1 n'est pas une heure du jour").arg(value);
}
QString notDate(const QString& value) {
    return QStringLiteral("%1 n'est pas une date").arg(value);
}
// `kind` follows "de type", so it has to be a French name of the type, not an internal one. The
// quotes keep an empty or blank value visible in the message.
QString wrongKind(const QString& value, const QString& kind) {
    return QStringLiteral("\"%1\" n'est pas une valeur de type %2").arg(value, kind);
}

// The filter text can hold per cent signs of its own. The single arg() call leaves them alone, as
// it does not look for markers in what it has just inserted. `why` is one of the clauses below,
// and the full stop is added here.
QString filterRefused(const QString& text, const QString& table, const QString& why) {
    return QStringLiteral("Le filtre \"%1\" sur %2 est refusé : %3.").arg(text, table, why);
}
QString filterUnexpected(const QString& rest) {
    return QStringLiteral("texte inattendu \"%1\"").arg(rest);
}
QString filterMissingParenthesis() {
    return QStringLiteral("il manque \")\"");
}
QString filterIncomplete() {
    return QStringLiteral("expression incomplète");
}
// Says the same as unknownField(), but as a clause: after filterRefused() it reads "est refusé :
// le champ "X" n'existe pas dans la table T." The whole sentence would give a capital after the
// colon and two full stops.
QString filterUnknownField(const QString& field, const QString& table) {
    return QStringLiteral("le champ \"%1\" n'existe pas dans la table %2").arg(field, table);
}
QString filterNeedsComparison(const QString& field) {
    return QStringLiteral("le champ \"%1\" n'est pas logique et demande une comparaison").arg(field);
}
QString filterMissingValue() {
    return QStringLiteral("il manque une valeur");
}
QString filterUnterminatedText() {
    return QStringLiteral("un texte n'est pas fermé par son apostrophe");
}
// Adds the field's name to what wrongKind() says, because a filter can compare several fields and
// the outer sentence names only the table.
QString filterWrongKind(const QString& value, const QString& kind, const QString& field) {
    return QStringLiteral("\"%1\" n'est pas une valeur de type %2 pour le champ \"%3\"")
        .arg(value, kind, field);
}
QString filterTextNeedsQuotes(const QString& field) {
    return QStringLiteral("le texte du champ \"%1\" doit être entre apostrophes").arg(field);
}

QString noChronodexData(const QString& folder) {
    return QStringLiteral("Le dossier \"%1\" ne contient pas de données Chronodex.").arg(folder);
}
QString unknownAlias(const QString& alias) {
    return QStringLiteral("L'alias %1 n'existe pas.").arg(alias);
}
QString storeNotOpen() {
    return QStringLiteral("La base de données n'est pas ouverte.");
}
QString storeNotOpenFor(const QString& table) {
    return QStringLiteral("La base de données n'est pas ouverte pour la table %1.").arg(table);
}
QString noTransactionToCommit() {
    return QStringLiteral("Aucune transaction à valider.");
}
QString transactionRolledBack() {
    return QStringLiteral("La transaction a été annulée.");
}
QString cannotCreateFolder(const QString& folder) {
    return QStringLiteral("Impossible de créer le dossier %1.").arg(folder);
}
QString cannotCreateFile(const QString& file) {
    return QStringLiteral("Impossible de créer le fichier %1.").arg(file);
}
QString cannotCopyStore(const QString& file, const QString& why) {
    return QStringLiteral("Impossible de copier la base de données vers %1 : %2").arg(file, why);
}
QString cannotOpenStore(const QString& file, const QString& why) {
    return QStringLiteral("Impossible d'ouvrir la base de données %1 : %2").arg(file, why);
}
// `doing` follows "pendant", so it has to be a noun phrase with its article. `why` closes the text
// exactly as received: no full stop is added, so SQLite's own wording can be used too.
QString storeFailure(const QString& doing, const QString& why) {
    return QStringLiteral("Erreur de la base de données pendant %1 : %2").arg(doing, why);
}
// This phrase and the similar ones below are singular nouns with their article. That lets them
// follow "pendant" in storeFailure() and connectionLost(), and also be the subject of "est
// impossible" in storeReadOnly(). An infinitive such as "lire" would fit none of the three.
QString reading(const QString& table) {
    return QStringLiteral("la lecture de %1").arg(table);
}
QString counting(const QString& table) {
    return QStringLiteral("le comptage de %1").arg(table);
}
QString writing(const QString& table) {
    return QStringLiteral("l'écriture de %1").arg(table);
}
QString deletingFrom(const QString& table) {
    return QStringLiteral("une suppression dans %1").arg(table);
}
QString preparingStatement() {
    return QStringLiteral("la préparation d'une requête");
}
QString startingTransaction() {
    return QStringLiteral("le début d'une transaction");
}
QString settingUpStore(const QString& file) {
    return QStringLiteral("l'ouverture de %1").arg(file);
}

QString savingChanges() {
    return QStringLiteral("l'enregistrement des modifications");
}
QString storeInUse(const QString& file) {
    return QStringLiteral("La base de données %1 est ouverte dans un autre programme.").arg(file);
}
QString storeBeingRestored(const QString& file) {
    return QStringLiteral("La base de données %1 est en cours de restauration ; réessayez dans un instant.")
        .arg(file);
}
QString cannotOpenLockFile(const QString& file, const QString& why) {
    return QStringLiteral("Impossible d'ouvrir le fichier de verrou %1 de la base de données : %2")
        .arg(file, why);
}
QString cannotLockStore(const QString& file, const QString& why) {
    return QStringLiteral("Impossible de verrouiller la base de données %1 : %2").arg(file, why);
}
// With savingChanges() as `doing`, the end reads "l'enregistrement des modifications est
// impossible." The verb is singular, so a plural phrase would not agree.
QString storeReadOnly(const QString& file, const QString& doing) {
    return QStringLiteral(
               "La base de données %1 est ouverte en lecture seule, car son dossier ou son fichier ne peut "
               "pas être "
               "modifié : %2 est impossible.")
        .arg(file, doing);
}
// The store's version comes before the program's, and both are plain integers that could be
// swapped unnoticed: 7 and 5 have to read "de la version 7, plus récente que ce programme (version
// 5)". The text also promises that nothing was changed, so it suits only a refusal made before any
// write.
QString storeTooNew(const QString& store, int storeVersion, int programVersion) {
    return QStringLiteral(
               "La base de données %1 est de la version %2, plus récente que ce programme (version %3) : "
               "elle n'a pas été ouverte et rien n'y a été modifié. Installez la version du programme qui "
               "l'a mise à jour.")
        .arg(store)
        .arg(storeVersion)
        .arg(programVersion);
}
// Here `why` comes after a full stop, as a sentence of its own. It therefore needs a capital and
// its own ending, as cannotCopyStore() gives, unlike the clauses used after a colon.
QString cannotBackUpBeforeUpgrade(const QString& store, const QString& why) {
    return QStringLiteral(
               "La base de données %1 doit être mise à jour, mais sa copie de sécurité n'a pas pu être "
               "faite : la mise à jour n'a pas eu lieu. %2")
        .arg(store, why);
}
QString notARegularFile() {
    return QStringLiteral("ce n'est pas un fichier ordinaire");
}
QString upgradingStore(const QString& store, int fromVersion) {
    return QStringLiteral("la mise à jour de la base de données %1 depuis la version %2")
        .arg(store)
        .arg(fromVersion);
}
// Tells the user that work goes on with the older store as it is, so it is a notice for a store
// that stays open, where storeTooNew() announces a refusal.
QString cannotUpgradeStore(const QString& store, int version) {
    return QStringLiteral(
               "La base de données %1 est de la version %2 et cet utilisateur ne peut pas la mettre à "
               "jour : elle est utilisée telle quelle, sans suivi des modifications des autres programmes.")
        .arg(store)
        .arg(version);
}
QString cannotRemoveFile(const QString& file) {
    return QStringLiteral("Impossible de supprimer le fichier %1.").arg(file);
}
QString cannotReplaceStore(const QString& file, const QString& restored, const QString& why) {
    return QStringLiteral("Impossible de remplacer la base de données %1 par %2 : %3")
        .arg(file, restored, why);
}
// The arguments are given to arg() in the reverse of the parameter order, because the reason is %1
// and the file %2. `why` stands between parentheses in mid-sentence, so it has to be a short
// clause such as tableDamaged() returns.
QString restoredStoreUnsound(const QString& file, const QString& why) {
    return QStringLiteral(
               "La base de données de l'archive n'est pas utilisable (%1) : la base de données %2 est "
               "conservée telle quelle.")
        .arg(why, file);
}
QString tableDamaged(const QString& table, const QString& finding) {
    return QStringLiteral("la table %1 est endommagée : %2").arg(table, finding);
}
// A full stop and a second sentence follow `why`, so a reason that brought its own stop would show
// two. The second sentence states that the store is unchanged, which the caller must have made
// true before using this text.
QString cannotCopyIntoStore(const QString& file, const QString& why) {
    return QStringLiteral(
               "Impossible de recopier la base de données restaurée dans %1 : %2. La base de données est "
               "restée telle qu'elle était.")
        .arg(file, why);
}

// Returns a clause without a full stop, for use as the `why` of texts such as cannotOpenStore().
// `detail` is used only for codes that have no wording here; for the others it is dropped.
QString storeReason(int sqliteResult, const QString& detail) {
    // An extended SQLite code keeps its primary code in the low byte and the precise case above
    // it. SQLITE_IOERR_WRITE is 778, and 778 & 0xff is 10, SQLITE_IOERR. Without the mask,
    // extended codes would miss their case and fall through to `detail`.
    switch (sqliteResult & 0xff) {
        case SQLITE_NOTADB:
            return QStringLiteral("ce fichier n'est pas une base de données");
        case SQLITE_CORRUPT:
            return QStringLiteral("le fichier est endommagé");
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return QStringLiteral("un autre programme l'utilise en ce moment");
        case SQLITE_FULL:
            return QStringLiteral("le disque est plein");
        case SQLITE_READONLY:
            return QStringLiteral("le fichier est en lecture seule");
        case SQLITE_CANTOPEN:
            return QStringLiteral("le fichier ne peut pas être ouvert");
        case SQLITE_PERM:
            return QStringLiteral("l'accès au fichier est refusé");
        case SQLITE_IOERR:
            return QStringLiteral("erreur de lecture ou d'écriture sur le disque");
        // SQLITE_CONSTRAINT, for one, ends here. `detail` comes back unchanged, so it may be in
        // another language and may be empty.
        default:
            return detail;
    }
}

QString cannotReadSettings(const QString& file) {
    return QStringLiteral("Impossible de lire le fichier de configuration %1.").arg(file);
}
// Unlike the store messages above, this one adds a full stop after `why`.
QString cannotReadInput(const QString& file, const QString& why) {
    return QStringLiteral("Impossible de lire le fichier %1 : %2.").arg(file, why);
}
// `kind` needs its article, as in "un dossier", since it follows "mais" directly.
QString notRegularInput(const QString& file, const QString& kind) {
    return QStringLiteral("%1 n'est pas un fichier ordinaire mais %2 : il n'est pas lu.").arg(file, kind);
}
// `line` is printed as given, so the caller has to count from 1 for it to match what an editor
// shows. The calls follow the marker order: file, line, limit.
QString lineTooLong(const QString& file, qint64 line, qint64 limit) {
    return QStringLiteral(
               "%1, ligne %2 : la ligne dépasse %3 caractères ; ce n'est pas une ligne de ce fichier, "
               "rien n'est lu au-delà.")
        .arg(file)
        .arg(line)
        .arg(limit);
}
QString settingsLinkDangling(const QString& file, const QString& target) {
    return QStringLiteral(
               "Le fichier de configuration %1 est un lien vers %2, qui n'existe pas : rien n'est créé "
               "à cet endroit.")
        .arg(file, target);
}
QString cannotWriteSettings(const QString& file) {
    return QStringLiteral("Impossible d'écrire le fichier de configuration %1.").arg(file);
}
QString settingsFileBusy(const QString& file) {
    return QStringLiteral(
               "Le fichier de configuration %1 est modifié par un autre programme ; "
               "réessayez dans un moment.")
        .arg(file);
}
// settingsFileBusy() asks the user to try again; this text does not, since the lock file could not
// even be created. It names the lock as well as the settings file because the two are different
// paths.
QString settingsLockUnusable(const QString& file, const QString& lockFile) {
    return QStringLiteral(
               "Impossible de modifier le fichier de configuration %1 : son verrou %2 ne peut pas "
               "être créé.")
        .arg(file, lockFile);
}
// `fields` is one string, already joined by the caller; "le ou les" lets the same sentence serve
// for one name or several.
QString missingFields(const QString& table, const QString& fields) {
    return QStringLiteral("Il manque à la table %1 le ou les champs %2.").arg(table, fields);
}
QString readingIndex(const QString& index) {
    return QStringLiteral("la lecture de l'index %1").arg(index);
}
QString cannotCreateSettingsFolder(const QString& file) {
    return QStringLiteral("Impossible de créer le dossier du fichier de configuration %1.").arg(file);
}

// "Impossible" is followed directly by `doing`, so each phrase below brings its own "de" or "d'":
// dbaseOpen() gives "Impossible d'ouvrir le fichier X." The phrases used with storeFailure() do
// not fit here.
QString dbaseFileError(const QString& doing, const QString& file) {
    return QStringLiteral("Impossible %1 le fichier %2.").arg(doing, file);
}
QString dbaseCreate() {
    return QStringLiteral("de créer");
}
// Ends in "dans" because dbaseFileError() goes on with "le fichier": "Impossible de définir les
// champs dans le fichier X."
QString dbaseDefineFields() {
    return QStringLiteral("de définir les champs dans");
}
QString dbaseOpen() {
    return QStringLiteral("d'ouvrir");
}
QString dbaseEmpty() {
    return QStringLiteral("de vider");
}
QString dbaseReplace() {
    return QStringLiteral("de remplacer");
}
QString dbaseWrite() {
    return QStringLiteral("d'écrire");
}
QString dbaseValueOutside(const QString& field, const QString& value, const QString& low,
                          const QString& high) {
    return valueDoesNotFit(field, QStringLiteral("poin01.dbf"), outsideRange(value, low, high));
}

QString badServerAddress(const QString& address, const QString& why) {
    return QStringLiteral("L'adresse de serveur \"%1\" n'est pas valable : %2").arg(address, why);
}
// Has no parameter, unlike badServerAddress(), so the message cannot repeat the address and the
// password in it. The same goes for passwordInAlias().
QString passwordInAddress() {
    return QStringLiteral(
        "L'adresse du serveur contient un mot de passe : il doit venir du fichier de mots de passe du "
        "serveur (.pgpass), d'un fichier de service ou d'un certificat, jamais de l'adresse.");
}
QString passwordInAlias() {
    return QStringLiteral(
        "L'alias contient un mot de passe (PASSWORD=) : il doit venir du fichier de mots de passe du "
        "serveur (.pgpass), d'un fichier de service ou d'un certificat, jamais du fichier de paramètres.");
}
QString unknownServerOption(const QString& option) {
    return QStringLiteral("Le paramètre de serveur \"%1\" n'est pas reconnu.").arg(option);
}
QString serverAddressWithoutDatabase(const QString& address) {
    return QStringLiteral("L'adresse de serveur \"%1\" ne nomme pas de base de données.").arg(address);
}
QString serverAliasWithoutDatabase() {
    return QStringLiteral("L'alias du serveur ne nomme pas de base de données (DATABASE=).");
}
QString cannotReachServer(const QString& server, const QString& why) {
    return QStringLiteral("Impossible de se connecter à la base de données %1 : %2").arg(server, why);
}
// `reconnected` describes the connection, not the interrupted work. Even when it is true, the text
// says that the operation may not have been done and has to be checked before it is repeated,
// since a cut can come before or after the server has acted.
QString connectionLost(const QString& doing, bool reconnected) {
    return reconnected ? QStringLiteral(
                             "La connexion au serveur a été coupée pendant %1. Elle est rétablie, mais "
                             "cette opération n'a peut-être pas été faite : vérifiez-la, puis "
                             "recommencez-la au besoin.")
                             .arg(doing)
                       : QStringLiteral(
                             "La connexion au serveur a été coupée pendant %1 et ne peut pas être "
                             "rétablie pour l'instant : vérifiez que le serveur est en marche.")
                             .arg(doing);
}
QString serverStoreNotEmpty(const QString& server, const QString& table) {
    return QStringLiteral(
               "La base de données %1 n'est pas vide : la table %2 contient déjà des enregistrements.")
        .arg(server, table);
}
QString serverStoreWithoutTables(const QString& server) {
    return QStringLiteral("La base de données %1 ne contient pas de données Chronodex.").arg(server);
}
// Names only the table, where serverStoreNotEmpty() also names the server's database.
QString copyTargetNotEmpty(const QString& table) {
    return QStringLiteral(
               "La table %1 de la base de destination contient déjà des enregistrements : la copie se fait "
               "vers une base vide.")
        .arg(table);
}
// The count read comes first, then the count written; with 120 and 118 it reads "120
// enregistrements lus, 118 écrits". Both are 64-bit integers, so a swap would go unnoticed.
QString copyCountMismatch(const QString& table, qint64 read, qint64 written) {
    return QStringLiteral("Copie de %1 incomplète : %2 enregistrements lus, %3 écrits.")
        .arg(table)
        .arg(read)
        .arg(written);
}

QString bulkLoadNotEmpty(const QString& table) {
    return QStringLiteral(
               "La table %1 contient déjà des enregistrements : un chargement en bloc se fait dans une "
               "table vide.")
        .arg(table);
}

QString bulkLoadOutsideTransaction(const QString& table) {
    return QStringLiteral("Le chargement en bloc de la table %1 doit se faire dans une transaction.")
        .arg(table);
}

// `findings` goes between parentheses, so it has to come without a full stop. The text says that
// nothing was changed, which holds only if the caller has undone the attempted repair first.
QString tableStillDamaged(const QString& table, const QString& findings) {
    return QStringLiteral(
               "La table %1 est encore endommagée après la réparation (%2) : rien n'a été changé. "
               "Faites-la réparer par l'administrateur du serveur.")
        .arg(table, findings);
}
}  // namespace chronodex::db::messages
