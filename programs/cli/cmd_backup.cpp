#include "clicommand.h"
#include "clilanguage.h"
#include "cliparser.h"

#include <QJsonObject>
#include <algorithm>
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
QString lastBackupError();
QString backupHelp();

namespace {

const char* const kCommand = "backup";

const QString kHelp = QStringLiteral(
    "Usage:\n"
    "  chronodex-cli backup create ARCHIVE [--folder DIR] [--max-size N] [--title TEXT]\n"
    "                                      [--level fastest|none|default|max] [--json]\n"
    "  chronodex-cli backup restore ARCHIVE [--to DIR] [--full-path] | [--store ADDRESS]\n"
    "                                      [--mode all|no-overwrite|newer|existing|existing-newer] [--json]\n"
    "  chronodex-cli backup info ARCHIVE [--json]\n\n"
    "create   backs up every file of the data folder (default: the folder of the alias QTA)\n"
    "         into ARCHIVE with the file-ID list; --max-size splits it into volumes of N bytes\n"
    "         (ARCHIVE, then the same name with the extensions .002, .003 ...). When QTA is a\n"
    "         PostgreSQL database, its tables as of one moment go into the archive as the store\n"
    "         file chronodex.sqlite (with the files of --folder DIR, when given)\n"
    "restore  puts the files of ARCHIVE back at their stored paths, or into --to DIR\n"
    "         (with --full-path keeping their folders below it); volumes after the first\n"
    "         are looked up beside it; --store ADDRESS puts the archived store into that empty\n"
    "         PostgreSQL database instead\n"
    "info     shows the title, the file count, the total size and the file-ID list\n"
    "--json   prints the result (or the failure) as JSON\n");

// The data folder of the alias QTA in the installation settings file.
QString qtaDataFolder() {
    // A settings file that fails to load and an alias that is not set both give an empty string,
    // which runCreate takes as "no default folder". The alias is looked up only after load() has
    // succeeded.
    chronodex::db::AliasStore aliases(chronodex::db::installationSettingsPath());
    if (aliases.load() || !aliases.exists(QStringLiteral("QTA")))
        return {};
    return aliases.path(QStringLiteral("QTA"));
}

// Matches the exact, case-sensitive word. On false, level is left untouched.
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
    CliParser parser(QStringLiteral("backup create"), kHelp);
    for (const char* name : {"folder", "title", "max-size", "level"})
        parser.addValueOption(QString::fromLatin1(name));
    parser.addFlag(QStringLiteral("json"));
    parser.setPositionals(
        1, 1, cliText("create demande le nom de l'archive", "create needs the name of the archive"));
    if (const std::optional<int> status = parser.parse(args))
        return *status;
    const bool json = parser.isSet(QStringLiteral("json"));
    const QString archive = parser.positionals().first();
    QString folder = parser.value(QStringLiteral("folder"));
    QString title = parser.value(QStringLiteral("title"));
    qint32 maxSize = 0;
    TCompressionLevel level = clMax;
    if (parser.isSet(QStringLiteral("max-size"))) {
        bool ok = false;
        maxSize = parser.value(QStringLiteral("max-size")).toInt(&ok);
        if (!ok || maxSize < 0)
            return cliUsageError(kCommand, cliText("--max-size demande un nombre d'octets, pas « %1 »",
                                                   "--max-size needs a number of bytes, not '%1'")
                                               .arg(parser.value(QStringLiteral("max-size"))));
    }
    if (parser.isSet(QStringLiteral("level")) && !parseLevel(parser.value(QStringLiteral("level")), level))
        return cliUsageError(kCommand, cliText("niveau inconnu « %1 »", "unknown level '%1'")
                                           .arg(parser.value(QStringLiteral("level"))));
    // A store on a server is archived as one snapshot, beside the files of --folder if any.
    const QString qta = qtaDataFolder();
    const QString server = chronodex::db::Database::isServerStore(qta) ? qta : QString();
    if (folder.isEmpty() && server.isEmpty())
        folder = qta;
    if (folder.isEmpty() && server.isEmpty())
        return cliUsageError(
            kCommand, cliText("aucun dossier de données : l'alias QTA n'existe pas ; donnez --folder DOSSIER",
                              "no data folder: the alias QTA is not set; give --folder DIR"));
    if (!folder.isEmpty() && !QFileInfo(folder).isDir())
        return cliFailure(kCommand, cliText("le dossier de données « %1 » n'existe pas",
                                            "the data folder '%1' does not exist")
                                        .arg(folder));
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
    if (json) {
        QJsonObject o{{"ok", ok},
                      {"archive", archive},
                      {"files", engine.FilesProcessed()},
                      {"bytes", qint64(engine.TotalSize())},
                      {"volumes", int(std::max<int>(1, engine.DiskNumber()))}};
        if (!ok)
            o.insert("error", lastBackupError());
        cliPrintJson(o);
    }
    if (!ok)
        return 1;
    if (!json) {
        cliOut() << cliText("%1 fichiers, %2 octets sauvegardés dans %3",
                            "%1 files, %2 bytes backed up into %3")
                        .arg(engine.FilesProcessed())
                        .arg(engine.TotalSize())
                        .arg(archive);
        if (engine.DiskNumber() > 1)
            cliOut()
                << cliText(" et %1 volumes de plus", " and %1 further volumes").arg(engine.DiskNumber() - 1);
        cliOut() << "\n";
    }
    return 0;
}

}  // namespace

// Errors of a run go to standard error with what they were about.
namespace {
QString lastError;
}

void reportBackupErrors(TBackupFile& engine, const char* command) {
    engine.setOnError([command](TBackupFile* sender, int, const QString& text) {
        const QString detail = sender->ErrorDetail();
        lastError = detail.isEmpty() ? text : text + QStringLiteral(" : ") + detail;
        // The JSON result, printed once the run has ended, carries the reason.
        const bool json = cliJson();
        cliSetJson(false);
        cliFailure(command, lastError);
        cliSetJson(json);
    });
}

QString lastBackupError() {
    return lastError;
}

QString backupHelp() {
    return kHelp;
}

int runBackupCommand(const QStringList& args) {
    cliSetJson(args.contains(QLatin1String("--json")));
    if (args.isEmpty())
        return cliUsageError(kCommand, cliText("create, restore ou info ?", "create, restore or info?"));
    const QString action = args.first();
    if (action == "--help" || action == "-h" || args.contains("--help")) {
        cliOut() << kHelp;
        return 0;
    }
    if (action == "create")
        return runCreate(args.mid(1));
    if (action == "restore")
        return runBackupRestore(args.mid(1));
    if (action == "info")
        return runBackupInfo(args.mid(1));
    return cliUsageError(kCommand, cliText("action inconnue « %1 »", "unknown action '%1'").arg(action));
}
