/*
 * Builds the French message about entries left out by a restore: a heading, then one line per
 * entry in the order given, with the reason chosen by kind.
 */
#include "skippedentriestext.h"

#include <QStringList>

#include "db/database.h"

namespace chronodex::backup {

namespace {

QString why(const TBackupFile::SkippedEntry& entry) {
    using Kind = TBackupFile::SkippedEntry::Kind;
    switch (entry.kind) {
        case Kind::OutsideTarget:
            // Server tables are stored under this bare name. Without a restore folder it has no
            // root to start from, so it lands here and gets advice instead of the general
            // sentence.
            if (entry.storedName == QLatin1String(db::Database::kStoreFileName))
                return QStringLiteral(
                    "ce sont les tables d'une base de données sur serveur. Pour en faire un dossier de "
                    "données, choisissez « Autre chemin » ; pour les remettre sur un serveur, utilisez "
                    "chronodex-cli backup restore --store avec une base vide.");
            return QStringLiteral("son chemin mène hors du dossier de restauration.");
        case Kind::StoreCompanion:
            return QStringLiteral("il fait partie des tables et n'est jamais restauré seul.");
        case Kind::Refused:
            // Leaves the switch for the general sentence, which carries the entry's own reason.
            break;
    }
    return QStringLiteral("refusé (%1).").arg(entry.reason);
}

}  // namespace

QString skippedEntriesText(const QList<TBackupFile::SkippedEntry>& skipped) {
    if (skipped.isEmpty())
        return {};
    QStringList lines{
        skipped.size() == 1
            ? QStringLiteral("Un élément de l'archive n'a pas été restauré :")
            : QStringLiteral("%1 éléments de l'archive n'ont pas été restaurés :").arg(skipped.size())};
    // The two-argument arg() fills both places in one pass, so a "%2" inside a stored name stays
    // as it is.
    for (const TBackupFile::SkippedEntry& entry : skipped)
        lines << QStringLiteral("%1 : %2").arg(entry.storedName, why(entry));
    return lines.join(QLatin1Char('\n'));
}

}  // namespace chronodex::backup
