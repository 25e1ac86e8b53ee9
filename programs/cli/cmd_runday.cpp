/*
 * Runs the nightly work as a sequence of steps: collecting, importing, converting, authorising,
 * exporting and backing up. Each step is a closure returning an empty string on success and the
 * reason on failure; add registers it with RunDayHost and lists it for core::StepSequence, which
 * calls it back through runStep. The closures refer to locals of runRunDayCommand, so the sequence
 * has to finish before that function returns. The steps of one branch also share its resolved
 * period, which the conversion fills and the later ones read. The backup is added last, so that it
 * holds what the other steps wrote.
 */
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <functional>

#include "backup/tbackupfile.h"
#include "clicommand.h"
#include "clidata.h"
#include "clilanguage.h"
#include "cliparser.h"
#include "cliperiod.h"
#include "clock/pollprogram.h"
#include "clock/pollsession.h"
#include "clock/qtserialport.h"
#include "clock/tablepollstore.h"
#include "clockprotocol/clocklink.h"
#include "clockprotocol/memotext.h"
#include "clockprotocol/textsink.h"
#include "clockprotocol/timesource.h"
#include "core/commandlineselection.h"
#include "core/stepsequence.h"
#include "db/aliasstore.h"
#include "db/installationsettings.h"
#include "export/payrollexport.h"
#include "import/importdatafile.h"
#include "punch/authorisation.h"
#include "punch/converttopunch.h"

using namespace chronodex;

void reportBackupErrors(backup::TBackupFile& engine, const char* command);
QString lastBackupError();

namespace {

const char* const kCommand = "run-day";

const char* const kUsage =
    "Usage: chronodex-cli run-day --archive FILE [--export FORMAT] [--from DATE] [--to DATE]\n"
    "                             [--import FILE]... [--no-poll] [--json]\n"
    "The nightly run, one step after the other, stopping at the first that fails and naming it:\n"
    "  1. collects the punches of every active clock of Poll_setup.db into Import.DB and the punch\n"
    "     data files of the current directory (as 'poll *'; --no-poll leaves it out);\n"
    "  2. imports the punch data files given with --import (a record already there is refused);\n"
    "  3. for each branch of an active clock: converts the period's punches into punch days,\n"
    "     applies the supervisors' transactions when the branch's first model asks for it, and\n"
    "     with --export writes the period for that payroll package;\n"
    "  4. backs up the data folder into ARCHIVE.\n"
    "The period of a branch is --from to --to, or whole: from the first to the last work date it\n"
    "has. Run twice, it gives the same punch days, exports and archive: the conversion rebuilds\n"
    "each date, a record already imported is not imported again, and the archive is written anew.\n"
    "Exit status: 0 every step done, 1 a step failed, 2 a wrong command line.\n";

// Runs the work of each step in place of its window: the nightly run has no windows, and the
// sequence (one step after the other, the first failure named) is the automatic run's own.
class RunDayHost : public core::CommandHost {
public:
    // Maps the window class named in a step to the closure that does its work. The closure's
    // result is the failure text, empty when the step went well.
    QMap<QString, std::function<QString()>> work;
    QString failure;

    // Both questions are answered with yes, so an unattended run never waits for a reply. The
    // period parts are ignored, as each closure knows its own period.
    bool askPeriod(const core::PeriodParts&) override { return true; }
    bool askOverwrite() override { return true; }
    void openWindow(const QString&) override {}
    void showError(const QString& message) override { failure = message; }
    void setBusy(bool) override {}
    // Calls done before returning, so the steps run one inside the other's call and nothing is
    // left pending. The key must be registered: value() gives an empty std::function for an
    // unknown one, and calling that throws.
    void runStep(const QString& windowClass, core::StepDone done) override {
        done(work.value(windowClass)());
    }
};

// The memo lines of the collection, kept for the JSON result or printed as they come.
class MemoSink : public clock::TextSink {
public:
    // Without printing, the lines are only collected; standard output then carries the JSON object
    // alone.
    explicit MemoSink(bool print) : m_print(print) {}
    // A line may arrive in several runs. It joins m_lines only at newLine, so a last run without
    // one is printed but does not appear in lines().
    void appendText(const QString& run) override {
        m_line += run;
        if (m_print)
            cliOut() << run;
    }
    void newLine() override {
        m_lines << m_line;
        m_line.clear();
        if (m_print) {
            cliOut() << "\n";
            cliOut().flush();
        }
    }
    // Does nothing on purpose: emptying the memo would drop lines that belong in the JSON result.
    void clear() override {}
    QStringList lines() const { return m_lines; }

private:
    bool m_print;
    QString m_line;
    QStringList m_lines;
};

int timeScale() {
    // The test suite's scale of the poll program's pauses; never meant for real clocks.
    bool ok = false;
    const int scale = qEnvironmentVariableIntValue("CHRONODEX_POLL_TIME_SCALE", &ok);
    // Only whole numbers from 1 to 1000 count: 500 is taken as it is, while 0, 2000, a word or an
    // unset variable all give 1.
    return ok && scale >= 1 && scale <= 1000 ? scale : 1;
}

}  // namespace

int runRunDayCommand(const QStringList& args) {
    CliParser parser(QString::fromLatin1(kCommand), QString::fromUtf8(kUsage));
    for (const char* name : {"archive", "export", "from", "to"})
        parser.addValueOption(QString::fromLatin1(name));
    parser.addRepeatedOption(QStringLiteral("import"));
    parser.addFlag(QStringLiteral("no-poll"));
    parser.addFlag(QStringLiteral("json"));
    if (const std::optional<int> status = parser.parse(args))
        return *status;
    const bool json = parser.isSet(QStringLiteral("json"));
    const QString archive = parser.value(QStringLiteral("archive"));
    if (archive.isEmpty())
        return cliUsageError(kCommand,
                             cliText("run-day demande --archive FICHIER", "run-day needs --archive FILE"));
    // Stays empty without --export, and no export step is then added. The name is checked here, so
    // that a misspelt format stops the command before any step has run.
    std::optional<exporting::PayrollFormat> format;
    if (parser.isSet(QStringLiteral("export"))) {
        format = exporting::payrollFormatFromName(parser.value(QStringLiteral("export")));
        if (!format)
            return cliUsageError(
                kCommand,
                cliText("format inconnu « %1 » ; l'un de %2", "unknown format \"%1\"; one of %2")
                    .arg(parser.value(QStringLiteral("export")), exporting::payrollFormatNames().join(", ")));
    }
    // Carries only the dates given; the branch is filled in later on a copy for each branch. A
    // missing --from or --to leaves its side open.
    core::SelectionOptions period;
    for (const char* name : {"from", "to"}) {
        if (!parser.isSet(QString::fromLatin1(name)))
            continue;
        // Impossible days are refused along with wrong forms: 2023-02-30 gives an invalid QDate.
        const QDate date = QDate::fromString(parser.value(QString::fromLatin1(name)), Qt::ISODate);
        if (!date.isValid())
            return cliUsageError(
                kCommand,
                cliText("--%1 « %2 » n'est pas une date AAAA-MM-JJ", "--%1 \"%2\" is not a date YYYY-MM-DD")
                    .arg(QString::fromLatin1(name), parser.value(QString::fromLatin1(name))));
        (QLatin1String(name) == QLatin1String("from") ? period.firstDate : period.lastDate) = date;
    }

    db::AliasStore aliases(db::installationSettingsPath());
    if (db::DbError e = aliases.load())
        return cliFailure(kCommand, e.message);
    db::Database database;
    db::DateFormat dateFormat;
    if (!openInstallation(kCommand, database, &dateFormat))
        return 1;
    clock::TablePollStore store(database);
    QList<clock::ClockRecord> clocks;
    // The clocks are read even with --no-poll, because the active ones also decide which branches
    // are converted and exported.
    if (!store.checkTables() || !store.activeClocks(clocks))
        return cliFailure(kCommand, store.lastError());
    QList<int> branches;
    // Several clocks may belong to one branch, which must be handled once: the values 3, 1, 3
    // become 3, 1 and, once sorted, 1, 3. With no active clock the list is empty and no branch
    // step is added.
    for (const clock::ClockRecord& c : std::as_const(clocks))
        if (!branches.contains(c.Num_succ))
            branches << c.Num_succ;
    std::sort(branches.begin(), branches.end());

    RunDayHost host;
    QList<core::SequenceStep> steps;
    QJsonArray stepResults;
    // Wraps the work so that its outcome is printed or recorded before the sequence hears of it.
    // The key must be unique, since a second insert under the same one would replace the first
    // closure; this is why branch steps carry the branch number in theirs.
    const auto add = [&](const QString& name, const QString& key, std::function<QString()> work) {
        // Copies name and work, which are parameters of add and gone by the time the step runs;
        // the rest are locals of runRunDayCommand and may be held by reference.
        host.work.insert(key, [&, name, work] {
            const QString failure = work();
            if (json)
                stepResults.append(QJsonObject{{"step", name}, {"ok", failure.isEmpty()}});
            else
                cliOut() << cliText("%1 : %2\n", "%1: %2\n")
                                .arg(name, failure.isEmpty() ? cliText("fait", "done")
                                                             : cliText("échec", "failed"));
            cliOut().flush();
            return failure;
        });
        steps << core::SequenceStep{name, key, false, false, {}};
    };

    MemoSink memo(!json);
    if (!parser.isSet(QStringLiteral("no-poll")))
        add(cliText("Collecte des poinçons", "Collecting the punches"), QStringLiteral("TFormWinPoll"),
            [&]() -> QString {
                clock::SystemTimeSource time(timeScale());
                clock::QtSerialPort port;
                clock::ClockLink link(port, time, memo, clock::PollProgramKind::PollProgram);
                QStringList portProblems;
                // Port problems go to the error stream as they occur, also in JSON mode, and are
                // kept so that the step can name the last one as its failure.
                link.setPortProblemHandler([&](const QString& line) {
                    portProblems << line;
                    cliErr() << "chronodex-cli " << kCommand << ": " << line << "\n";
                    cliErr().flush();
                });
                clock::PollSessionOptions options;
                options.kind = clock::PollProgramKind::PollProgram;
                options.dataFolder = QDir::currentPath();
                options.dateFormat = dateFormat;
                // Every box text goes to the memo, since there is no window to show it, but only
                // the latest is kept for the failure message.
                QString boxes;
                options.errorBox = [&](const QString& text) {
                    clock::ShowLine(memo, text);
                    boxes = text;
                };
                clock::PollSession session(link, store, options);
                if (clock::runPollAllClocks(session))
                    return {};
                // The reason nearest the hardware comes first: the last port problem, then the
                // last box text, and a general sentence when neither was reported.
                return !portProblems.isEmpty() ? portProblems.last()
                       : !boxes.isEmpty()      ? boxes
                                               : cliText("un poinçon au moins n'a pas été servi",
                                                         "a clock at least was not served");
            });
    const QStringList imports = parser.values(QStringLiteral("import"));
    if (!imports.isEmpty())
        add(cliText("Importation des fichiers de poinçons", "Importing the punch data files"),
            QStringLiteral("TFormImportDataFile"), [&]() -> QString {
                import::ImportDataFile importer(database);
                importer.setDateSeparator(dateFormat.separator());
                // The files are taken in the order of the command line, and the first that fails
                // ends the step, so those after it are not tried. Its name is put before the
                // reason, as the step may cover several files.
                for (const QString& file : imports)
                    if (!importer.ImportData(file))
                        return file + QStringLiteral(" : ") + importer.lastError();
                return {};
            });
    for (const int branch : std::as_const(branches)) {
        // The period of the branch, resolved when its steps come: the collection adds work dates.
        auto choice = std::make_shared<std::optional<db::PeriodChoice>>();
        // Holds period, branch and the shared pointer by value, because the closures run after
        // this pass of the loop has ended. It returns false only for a database error; a branch
        // without work dates returns true and leaves the choice empty.
        const auto resolve = [&database, period, branch, choice](QString* error) {
            core::SelectionOptions o = period;
            o.branch = branch;
            QList<db::PeriodChoice> found;
            if (db::DbError e = core::CommandLineSelection::resolve(database, o, &found)) {
                *error = e.message;
                return false;
            }
            *choice = found.isEmpty() ? std::nullopt : std::optional(found.first());
            return true;
        };
        const QString branchText = cliText(" (succursale %1)", " (branch %1)").arg(branch);
        add(cliText("Conversion des poinçons", "Converting the punches") + branchText,
            QStringLiteral("TFormConvertToPunch/%1").arg(branch), [&, resolve, choice]() -> QString {
                QString error;
                // Only this step resolves the period; authorisation and export read the same
                // choice. It must therefore be added before them, or they would find the choice
                // empty and succeed without doing anything.
                if (!resolve(&error))
                    return error;
                if (!*choice)
                    return {};  // no work date: nothing to convert
                if (!json)
                    cliOut() << selectionText(**choice, false) << "\n";
                punch::ConvertToPunch conversion(database);
                conversion.setPeriod(**choice);
                return conversion.Convert() ? QString() : conversion.lastError();
            });
        add(cliText("Autorisations", "Authorisations") + branchText,
            QStringLiteral("TFormAuthorisation/%1").arg(branch), [&, choice]() -> QString {
                if (!*choice)
                    return {};
                // Comes after the conversion, so that it works on the punch days just rebuilt. It
                // is called for every branch with a period; no model is tested at this point.
                punch::Authorisation pass(database);
                pass.setPeriod(**choice);
                return pass.Calculate() ? QString() : pass.lastError();
            });
        // The format is tested while the steps are being listed, so the closure may dereference it
        // freely. Without --export the branch has no such step, and none shows in the results.
        if (format)
            add(cliText("Exportation", "Export") + branchText, QStringLiteral("TFormExport/%1").arg(branch),
                [&, choice]() -> QString {
                    if (!*choice)
                        return {};
                    const exporting::ExportEnvironment env =
                        exporting::installationExportEnvironment(aliases, dateFormat);
                    const exporting::ExportResult r =
                        exporting::runPayrollExport(*format, database, **choice, env);
                    // Joins the error with its detail when there is one, as \"error: detail\"; a
                    // success must give an empty string, since any text counts as failure.
                    return r.ok() ? QString() : (r.detail.isEmpty() ? r.error : r.error + ": " + r.detail);
                });
    }
    add(cliText("Sauvegarde", "Backup"), QStringLiteral("TFormBackup"), [&]() -> QString {
        const QString qta = aliases.path(QStringLiteral("QTA"));
        const bool server = db::Database::isServerStore(qta);
        // Written anew each night under a temporary name, then put in place: a second run leaves
        // one archive, and a failed one keeps the archive before it.
        backup::TBackupFile engine;
        engine.setBackupMode(backup::bmAll);
        engine.setCompressionLevel(backup::clMax);
        engine.setSaveFileID(true);
        engine.setBackupTitle(QStringLiteral("Chronodex run-day ") +
                              QDate::currentDate().toString(Qt::ISODate));
        // Set up before Backup runs, as the reason for a failed backup is read from
        // lastBackupError afterwards.
        reportBackupErrors(engine, kCommand);
        engine.setServerStore(server ? qta : QString());
        // A server store is handed to the engine by setServerStore and needs no file masks. A
        // folder store is covered by one mask on its absolute path, which does not depend on the
        // current directory.
        const QStringList masks =
            server ? QStringList() : QStringList{QDir(qta).absolutePath() + QStringLiteral("/*.*")};
        return engine.Backup(masks, archive) ? QString() : lastBackupError();
    });

    // Takes the host by reference, so the host has to outlive it; being declared later, the
    // sequence is also released first.
    auto sequence = std::make_shared<core::StepSequence>(
        host, cliText("Le traitement de la nuit", "The nightly run"), steps);
    sequence->start();
    // A failure can reach this point through showError or through the sequence itself, so both
    // must be empty for success. The host's message is preferred when there is one.
    const bool ok = sequence->failure().isEmpty() && host.failure.isEmpty();
    const QString failure = !host.failure.isEmpty() ? host.failure : sequence->failure();
    if (json) {
        QJsonObject o{{"ok", ok}, {"steps", stepResults}, {"memo", QJsonArray::fromStringList(memo.lines())}};
        if (!ok) {
            o.insert("error", failure);
            // The sequence stops at the first failing step, so the last recorded result is that
            // step's. The list is empty when the failure came before any step ran, and no name is
            // given then.
            if (!stepResults.isEmpty())
                o.insert("failedStep", stepResults.last().toObject().value("step"));
        }
        cliPrintJson(o);
    }
    // In JSON mode too a failure passes through cliFailure, after the object has been printed.
    return ok ? 0 : cliFailure(kCommand, failure);
}
