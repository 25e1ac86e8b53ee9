#include "clicommand.h"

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

namespace {

const char* const kCommand = "backup restore";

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
    QString archive;
    QString folder;
    QString store;
    bool fullPath = false;
    TRestoreMode mode = rmAll;
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        const bool hasValue = i + 1 < args.size();
        if (QStringList{"--to", "--store", "--mode"}.contains(arg) && hasValue &&
            cliLooksLikeOption(args.at(i + 1)))
            return cliOptionLikeValue(kCommand, arg, args.at(i + 1));
        if (arg == "--to" && hasValue) {
            folder = args.at(++i).trimmed();
            if (folder.isEmpty())
                return cliUsageError(kCommand, QStringLiteral("--to needs a folder"));
        } else if (arg == "--store" && hasValue) {
            store = args.at(++i);
            if (!chronodex::db::Database::isServerStore(store))
                return cliUsageError(kCommand, QStringLiteral("--store takes a postgresql:// address"));
        } else if (arg == "--full-path") {
            fullPath = true;
        } else if (arg == "--mode" && hasValue) {
            if (!parseMode(args.at(++i), mode))
                return cliUsageError(kCommand, QStringLiteral("unknown mode '%1'").arg(args.at(i)));
        } else if (arg.startsWith("--")) {
            return cliUsageError(kCommand, QStringLiteral("unknown or incomplete option '%1'").arg(arg));
        } else if (archive.isEmpty()) {
            archive = arg;
        } else {
            return cliUsageError(kCommand, QStringLiteral("unexpected argument '%1'").arg(arg));
        }
    }
    if (archive.isEmpty())
        return cliUsageError(kCommand, QStringLiteral("restore needs the name of the archive"));
    if (!QFileInfo(archive).isFile())
        return cliFailure(kCommand, QStringLiteral("the archive '%1' does not exist").arg(archive));

    // A server store comes back through a folder: the archive's store file is restored there, then
    // copied into the empty database.
    // The folder is marked in use while it serves; those of killed restores go first.
    const auto isRestoreFolder = [](const QString& name) {
        static const QRegularExpression pattern(QStringLiteral("^chronodex-restore-[A-Za-z0-9]{6}$"));
        return pattern.match(name).hasMatch();
    };
    if (!store.isEmpty())
        for (const QString& leftover :
             chronodex::fileio::LeftoverFiles::removeUnused(QDir::tempPath(), isRestoreFolder, true))
            cliErr() << "chronodex-cli " << kCommand << ": " << leftover << "\n";
    QTemporaryDir serverCopy(QDir::temp().filePath(QStringLiteral("chronodex-restore-XXXXXX")));
    const chronodex::fileio::LeftoverFiles::InUse serverCopyInUse(serverCopy.path());
    if (!store.isEmpty()) {
        if (!folder.isEmpty() || fullPath)
            return cliUsageError(kCommand, QStringLiteral("--store takes neither --to nor --full-path"));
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
            cliFailure(kCommand, QStringLiteral("volume %1 is missing: %2").arg(disk).arg(volume));
    });
    const bool ok = engine.Restore(archive, folder);
    bool serverTables = false;
    for (const TBackupFile::SkippedEntry& skipped : engine.SkippedEntries()) {
        cliErr() << "chronodex-cli " << kCommand << ": skipped '" << skipped.storedName
                 << "': " << skipped.reason << "\n";
        serverTables =
            serverTables || skipped.storedName == QLatin1String(chronodex::db::Database::kStoreFileName);
    }
    for (const QString& leftover : engine.LeftoversNotRemoved())
        cliErr() << "chronodex-cli " << kCommand << ": " << leftover << "\n";
    cliOut() << engine.FilesProcessed() << " files restored\n";
    // A server store's tables have no path of their own to go back to.
    if (serverTables)
        cliErr()
            << "chronodex-cli " << kCommand
            << ": the archive holds the tables of a store on a server: restore them with --store ADDRESS "
               "into an empty database, or with --to DIR as a data folder\n";
    // An entry left out is a restore that did not do all it was asked.
    if (!engine.SkippedEntries().isEmpty())
        return 1;
    if (!ok || store.isEmpty())
        return ok ? 0 : 1;
    if (!chronodex::db::Database::holdsStore(folder))
        return cliFailure(kCommand, QStringLiteral("the archive holds no store to put on the server"));
    const chronodex::db::DbError e = chronodex::db::Database::copyStore(
        folder, store,
        [](const QString& table, std::int64_t rows) { cliOut() << table << "\t" << rows << "\n"; });
    if (e)
        return cliFailure(kCommand, e.message);
    cliOut() << "Every table restored into " << store << "\n";
    return 0;
}
