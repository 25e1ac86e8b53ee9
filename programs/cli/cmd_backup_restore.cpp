/*
 * Restores a backup archive into a folder or, with --store, into an empty server database by way
 * of a temporary folder. Options are checked first, then TBackupFile is set up and run, then
 * skipped entries and leftovers are reported on the error stream. The copy to the server starts
 * only after a restore that succeeded and skipped nothing. With --json, the outcome of the restore
 * is printed as one object through a single local function, whichever way the run ends from there.
 */
#include "clicommand.h"
#include "clilanguage.h"
#include "cliparser.h"

#include <QJsonObject>

#include "backup/archiveformat.h"
#include "backup/tbackupfile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "db/database.h"
#include "fileio/leftoverfiles.h"

using namespace chronodex::backup;

void reportBackupErrors(TBackupFile& engine, const char* command);
QString lastBackupError();
QString backupHelp();

namespace {

const char* const kCommand = "backup restore";

// Looks for an exact, case-sensitive match in the table: "newer" gives rmNewer, "Newer" gives
// false. On false the caller's mode is left as it was.
bool parseMode(const QString& text, TRestoreMode& mode) {
    static const QList<QPair<QString, TRestoreMode>> modes = {{"all", rmAll},
                                                              {"no-overwrite", rmNoOverwrite},
                                                              {"newer", rmNewer},
                                                              {"existing", rmExisting},
                                                              {"existing-newer", rmExistingNewer}};
    for (const auto& [name, value] : modes) {
        if (text == name) {
            mode = value;
            return true;
        }
    }
    return false;
}

}  // namespace

int runBackupRestore(const QStringList& args) {
    CliParser parser(QString::fromLatin1(kCommand), backupHelp());
    for (const char* name : {"to", "store", "mode"})
        parser.addValueOption(QString::fromLatin1(name));
    parser.addFlag(QStringLiteral("full-path"));
    parser.addFlag(QStringLiteral("json"));
    parser.setPositionals(
        1, 1, cliText("restore demande le nom de l'archive", "restore needs the name of the archive"));
    if (const std::optional<int> status = parser.parse(args))
        return *status;
    const bool json = parser.isSet(QStringLiteral("json"));
    const QString archive = parser.positionals().first();
    // Trimmed so that --to with nothing but blanks counts as empty and is refused below. Without
    // --to the folder stays empty, and that empty value is what Restore receives.
    QString folder = parser.value(QStringLiteral("to")).trimmed();
    const QString store = parser.value(QStringLiteral("store"));
    const bool fullPath = parser.isSet(QStringLiteral("full-path"));
    // This value holds when --mode is not given, since parseMode runs only for an option that is
    // set.
    TRestoreMode mode = rmAll;
    if (parser.isSet(QStringLiteral("to")) && folder.isEmpty())
        return cliUsageError(kCommand, cliText("--to demande un dossier", "--to needs a folder"));
    if (parser.isSet(QStringLiteral("store")) && !chronodex::db::Database::isServerStore(store))
        return cliUsageError(kCommand, cliText("--store demande une adresse postgresql://",
                                               "--store takes a postgresql:// address"));
    if (parser.isSet(QStringLiteral("mode")) && !parseMode(parser.value(QStringLiteral("mode")), mode))
        return cliUsageError(
            kCommand,
            cliText("mode inconnu « %1 »", "unknown mode '%1'").arg(parser.value(QStringLiteral("mode"))));
    if (!QFileInfo(archive).isFile())
        return cliFailure(
            kCommand,
            cliText("l'archive « %1 » n'existe pas", "the archive '%1' does not exist").arg(archive));

    // A server store comes back through a folder: the archive's store file is restored there, then
    // copied into the empty database.
    // The folder is marked in use while it serves; those of killed restores go first.
    const auto isRestoreFolder = [](const QString& name) {
        // Must keep matching the template given to QTemporaryDir below, whose six X are replaced
        // by random characters. A name such as chronodex-restore-a1B2c3 matches;
        // chronodex-restore-old does not, so that folder is left alone. If the template changes,
        // this pattern has to change with it.
        static const QRegularExpression pattern(QStringLiteral("^chronodex-restore-[A-Za-z0-9]{6}$"));
        return pattern.match(name).hasMatch();
    };
    // Runs before this run's own folder is created, so that folder cannot be among the candidates.
    // What comes back is only printed; it does not stop the restore.
    if (!store.isEmpty())
        for (const QString& leftover :
             chronodex::fileio::LeftoverFiles::removeUnused(QDir::tempPath(), isRestoreFolder, true))
            cliErr() << "chronodex-cli " << kCommand << ": " << leftover << "\n";
    // Created on every run, though only --store uses it. QTemporaryDir deletes the folder when it
    // goes out of scope, so the copy to the server has to finish before this function returns.
    QTemporaryDir serverCopy(QDir::temp().filePath(QStringLiteral("chronodex-restore-XXXXXX")));
    // Declared after serverCopy and so destroyed before it: the in-use mark lasts until just
    // before the folder is deleted.
    const chronodex::fileio::LeftoverFiles::InUse serverCopyInUse(serverCopy.path());
    if (!store.isEmpty()) {
        // Has to come before folder is overwritten with the temporary path, after which a folder
        // given with --to could no longer be told apart.
        if (!folder.isEmpty() || fullPath)
            return cliUsageError(kCommand, cliText("--store ne va ni avec --to ni avec --full-path",
                                                   "--store takes neither --to nor --full-path"));
        if (!serverCopy.isValid())
            return cliFailure(kCommand, serverCopy.errorString());
        folder = serverCopy.path();
    }

    TBackupFile engine;
    engine.setRestoreMode(mode);
    engine.setRestoreFullPath(fullPath);
    reportBackupErrors(engine, kCommand);
    // The volumes lie beside the first one; a missing one ends the restore and is named.
    engine.setOnNeedDisk([&archive](TBackupFile*, quint16 disk, bool& cont) {
        const QString volume = ArchiveFormat::volumeFileName(archive, disk);
        cont = QFileInfo::exists(volume);
        if (!cont)
            cliFailure(kCommand,
                       cliText("le volume %1 manque : %2", "volume %1 is missing: %2").arg(disk).arg(volume));
    });
    // A true result does not mean that everything came back: entries left out are listed
    // separately in SkippedEntries() and are judged further down.
    const bool ok = engine.Restore(archive, folder);
    bool serverTables = false;
    for (const TBackupFile::SkippedEntry& skipped : engine.SkippedEntries()) {
        cliErr() << "chronodex-cli " << kCommand << ": "
                 << cliText("« %1 » laissé de côté : %2", "skipped '%1': %2")
                        .arg(skipped.storedName, skipped.reason)
                 << "\n";
        // Stays true once one skipped entry bears the name of the store file, whatever entries
        // follow it.
        serverTables =
            serverTables || skipped.storedName == QLatin1String(chronodex::db::Database::kStoreFileName);
    }
    for (const QString& leftover : engine.LeftoversNotRemoved())
        cliErr() << "chronodex-cli " << kCommand << ": " << leftover << "\n";
    if (!json)
        cliOut() << cliText("%1 fichiers restaurés\n", "%1 files restored\n").arg(engine.FilesProcessed());
    // Each path from here on calls this exactly once, so a JSON reader gets a single object. Its
    // ok parameter hides the outer ok, because a restore that ran through may still end as a
    // failure, for instance when an entry was skipped or the server copy failed.
    const auto result = [&](bool ok, const QString& error) {
        if (!json)
            return;
        QJsonObject o{{"ok", ok},
                      {"archive", archive},
                      {"files", engine.FilesProcessed()},
                      {"skipped", int(engine.SkippedEntries().size())}};
        if (!store.isEmpty())
            o.insert("store", store);
        if (!ok)
            o.insert("error", error);
        cliPrintJson(o);
    };
    // A server store's tables have no path of their own to go back to.
    if (serverTables)
        cliErr() << "chronodex-cli " << kCommand << ": "
                 << cliText(
                        "l'archive contient les tables d'un magasin sur un serveur : restaurez-les avec "
                        "--store ADRESSE dans une base vide, ou avec --to DOSSIER comme dossier de données\n",
                        "the archive holds the tables of a store on a server: restore them with --store "
                        "ADDRESS into an empty database, or with --to DIR as a data folder\n");
    // An entry left out is a restore that did not do all it was asked.
    if (!engine.SkippedEntries().isEmpty()) {
        // Tested before ok and before the server copy: with --store, one skipped entry out of a
        // hundred means that nothing is copied to the database. The JSON error then gives the
        // number of skipped entries instead of lastBackupError().
        result(
            false,
            cliText("%1 fichiers laissés de côté", "%1 entries skipped").arg(engine.SkippedEntries().size()));
        return 1;
    }
    // A restore into a folder ends here, good or bad; only a good one with --store goes on. The
    // error text is passed in both cases, but result() leaves it out when ok is true.
    if (!ok || store.isEmpty()) {
        result(ok, lastBackupError());
        return ok ? 0 : 1;
    }
    // Here folder is the temporary one. An archive can restore without error and still contain no
    // store, so this is checked before the database is touched.
    if (!chronodex::db::Database::holdsStore(folder)) {
        const QString why = cliText("l'archive ne contient pas de magasin à mettre sur le serveur",
                                    "the archive holds no store to put on the server");
        result(false, why);
        return cliFailure(kCommand, why);
    }
    // A DbError that tests true means failure. The callback prints each table name and its row
    // count, separated by a tab, and keeps silent with --json so that the output remains one
    // object.
    const chronodex::db::DbError e =
        chronodex::db::Database::copyStore(folder, store, [json](const QString& table, std::int64_t rows) {
            if (!json)
                cliOut() << table << "\t" << rows << "\n";
        });
    // Called before the error test so that JSON output is written for a failed copy as well as for
    // a good one.
    result(!e, e.message);
    if (e)
        return cliFailure(kCommand, e.message);
    if (!json)
        cliOut() << cliText("Toutes les tables sont restaurées dans %1\n", "Every table restored into %1\n")
                        .arg(store);
    return 0;
}
