#include "clicommand.h"
#include "db/aliasstore.h"
#include "db/database.h"
#include "db/installationsettings.h"

#include "backup/tbackupfile.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>

using namespace chronodex::backup;

int runBackupRestore(const QStringList& args);
int runBackupInfo(const QStringList& args);
void reportBackupErrors(TBackupFile& engine, const char* command);

namespace {

const char* const kCommand = "backup";

void printHelp() {
    cliOut()
        << "Usage:\n"
           "  chronodex-cli backup create ARCHIVE [--folder DIR] [--max-size N] [--title TEXT]\n"
           "                                      [--level fastest|none|default|max]\n"
           "  chronodex-cli backup restore ARCHIVE [--to DIR] [--full-path] | [--store ADDRESS]\n"
           "                                      [--mode all|no-overwrite|newer|existing|existing-newer]\n"
           "  chronodex-cli backup info ARCHIVE\n\n"
           "create   backs up every file of the data folder (default: the folder of the alias QTA)\n"
           "         into ARCHIVE with the file-ID list; --max-size splits it into volumes of N bytes\n"
           "         (ARCHIVE, then the same name with the extensions .002, .003 ...). When QTA is a\n"
           "         PostgreSQL database, its tables as of one moment go into the archive as the store\n"
           "         file chronodex.sqlite (with the files of --folder DIR, when given)\n"
           "restore  puts the files of ARCHIVE back at their stored paths, or into --to DIR\n"
           "         (with --full-path keeping their folders below it); volumes after the first\n"
           "         are looked up beside it; --store ADDRESS puts the archived store into that empty\n"
           "         PostgreSQL database instead\n"
           "info     shows the title, the file count, the total size and the file-ID list\n";
}

// The data folder of the alias QTA in the installation settings file.
QString qtaDataFolder() {
    chronodex::db::AliasStore aliases(chronodex::db::installationSettingsPath());
    if (aliases.load() || !aliases.exists(QStringLiteral("QTA")))
        return {};
    return aliases.path(QStringLiteral("QTA"));
}

bool parseLevel(const QString& text, TCompressionLevel& level) {
    static const QList<QPair<QString, TCompressionLevel>> levels = {
        {"fastest", clFastest}, {"none", clNone}, {"default", clDefault}, {"max", clMax}};
    for (const auto& [name, value] : levels) {
        if (text == name) {
            level = value;
            return true;
        }
    }
    return false;
}

int runCreate(const QStringList& args) {
    QString archive;
    QString folder;
    QString title;
    qint32 maxSize = 0;
    TCompressionLevel level = clMax;
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        const bool hasValue = i + 1 < args.size();
        if (QStringList{"--folder", "--title", "--max-size", "--level"}.contains(arg) && hasValue &&
            cliLooksLikeOption(args.at(i + 1)))
            return cliOptionLikeValue(kCommand, arg, args.at(i + 1));
        if (arg == "--folder" && hasValue) {
            folder = args.at(++i);
        } else if (arg == "--title" && hasValue) {
            title = args.at(++i);
        } else if (arg == "--max-size" && hasValue) {
            bool ok = false;
            maxSize = args.at(++i).toInt(&ok);
            if (!ok || maxSize < 0)
                return cliUsageError(
                    kCommand, QStringLiteral("--max-size needs a number of bytes, not '%1'").arg(args.at(i)));
        } else if (arg == "--level" && hasValue) {
            if (!parseLevel(args.at(++i), level))
                return cliUsageError(kCommand, QStringLiteral("unknown level '%1'").arg(args.at(i)));
        } else if (arg.startsWith("--")) {
            return cliUsageError(kCommand, QStringLiteral("unknown or incomplete option '%1'").arg(arg));
        } else if (archive.isEmpty()) {
            archive = arg;
        } else {
            return cliUsageError(kCommand, QStringLiteral("unexpected argument '%1'").arg(arg));
        }
    }
    if (archive.isEmpty())
        return cliUsageError(kCommand, QStringLiteral("create needs the name of the archive"));
    // A store on a server is archived as one snapshot, beside the files of --folder if any.
    const QString qta = qtaDataFolder();
    const QString server = chronodex::db::Database::isServerStore(qta) ? qta : QString();
    if (folder.isEmpty() && server.isEmpty())
        folder = qta;
    if (folder.isEmpty() && server.isEmpty())
        return cliUsageError(kCommand,
                             QStringLiteral("no data folder: the alias QTA is not set; give --folder DIR"));
    if (!folder.isEmpty() && !QFileInfo(folder).isDir())
        return cliFailure(kCommand, QStringLiteral("the data folder '%1' does not exist").arg(folder));
    if (title.isEmpty()) {
        // One reading of the clock: the date and the time of the title are of the same moment.
        const QDateTime now = QDateTime::currentDateTime();
        const QLocale locale = QLocale::system();
        title = QStringLiteral("Chronodex ") + locale.toString(now.date(), QLocale::ShortFormat) + " " +
                locale.toString(now.time(), QLocale::LongFormat);
    }

    TBackupFile engine;
    engine.setBackupTitle(title);
    engine.setBackupMode(bmAll);
    engine.setCompressionLevel(level);
    engine.setSaveFileID(true);
    engine.setSetArchiveFlag(true);
    engine.setMaxSize(maxSize);
    reportBackupErrors(engine, kCommand);
    engine.setServerStore(server);
    const QStringList masks =
        folder.isEmpty() ? QStringList() : QStringList{QDir(folder).absolutePath() + QStringLiteral("/*.*")};
    const bool ok = engine.Backup(masks, archive);
    for (const QString& leftover : engine.LeftoversNotRemoved())
        cliErr() << "chronodex-cli " << kCommand << ": " << leftover << "\n";
    if (!ok)
        return 1;
    cliOut() << engine.FilesProcessed() << " files, " << engine.TotalSize() << " bytes backed up into "
             << archive;
    if (engine.DiskNumber() > 1)
        cliOut() << " and " << engine.DiskNumber() - 1 << " further volumes";
    cliOut() << "\n";
    return 0;
}

}  // namespace

// Errors of a run go to standard error with what they were about.
void reportBackupErrors(TBackupFile& engine, const char* command) {
    engine.setOnError([command](TBackupFile* sender, int, const QString& text) {
        const QString detail = sender->ErrorDetail();
        cliFailure(command, detail.isEmpty() ? text : text + QStringLiteral(": ") + detail);
    });
}

int runBackupCommand(const QStringList& args) {
    if (args.isEmpty())
        return cliUsageError(kCommand, QStringLiteral("create, restore or info?"));
    const QString action = args.first();
    if (action == "--help" || action == "-h" || args.contains("--help")) {
        printHelp();
        return 0;
    }
    if (action == "create")
        return runCreate(args.mid(1));
    if (action == "restore")
        return runBackupRestore(args.mid(1));
    if (action == "info")
        return runBackupInfo(args.mid(1));
    return cliUsageError(kCommand, QStringLiteral("unknown action '%1'").arg(action));
}
