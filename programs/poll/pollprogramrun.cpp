/*
 * Runs the poll program without a window, from the arguments to an exit status. The settings, the
 * alias, the data tables and the poll store are checked in that order, each step needing the one
 * before, and a failure ends the run before the serial port object is made. After that a clock
 * link joins port, time source and memo, and a session uses link and store to poll all clocks or
 * one. The memo goes to standard output, problems to standard error.
 */
#include "pollprogramrun.h"

#include <QDir>
#include <QTextStream>
#include <cstdio>

#include "clock/pollprogram.h"
#include "clock/pollsession.h"
#include "clock/qtserialport.h"
#include "clock/tablepollstore.h"
#include "clockprotocol/clocklink.h"
#include "clockprotocol/memotext.h"
#include "clockprotocol/textsink.h"
#include "clockprotocol/timesource.h"
#include "core/masterdata.h"
#include "db/aliasstore.h"
#include "db/installationsettings.h"

using namespace chronodex::clock;

using chronodex::core::TMasterData;
using chronodex::db::AliasStore;

namespace {

// Used here for the messages; the test for the alias itself is made by the master data object.
const QString kAlias = QStringLiteral("QTA");

// Tests of the program set this so that the 12-second pauses and the time-outs pass
// quickly; it is not meant for use with real clocks.
const char* const kTimeScaleVariable = "CHRONODEX_POLL_TIME_SCALE";

const char* const kUsage =
    "Usage: poll *                          fetch the punch records of every active clock\n"
    "       poll OPERATION BRANCH MODEL     run one operation on the clock of BRANCH and MODEL:\n"
    "                                       1 fetch punch records, 2 load supervisor cards,\n"
    "                                       3 set date and time\n"
    "       poll                            open the clock list in a window (needs a display)\n"
    "       poll --help | --version\n"
    "The data folder is that of the alias QTA of the installation settings file; the punch\n"
    "data files and the folder Archive go to the current directory.\n";

}  // namespace

// An unset or empty variable gives 1 without a message. "60" gives 60, while "0", "1001" or "abc"
// is reported on err and also gives 1, so a bad value does not stop the program.
int pollTimeScale(QTextStream& err) {
    const QByteArray text = qgetenv(kTimeScaleVariable);
    if (text.isEmpty())
        return 1;
    bool ok = false;
    const int scale = text.toInt(&ok);
    if (ok && scale >= 1 && scale <= 1000)
        return scale;
    err << "poll: " << kTimeScaleVariable << "=\"" << text
        << "\" n'est pas un nombre entier de 1 à 1000 ; la valeur est ignorée\n";
    return 1;
}

int runPollProgram(const QStringList& arguments) {
    QTextStream out(stdout);
    QTextStream err(stderr);

    // Recognised only as the sole argument; together with others it goes to the command line
    // parser like the rest.
    if (arguments.size() == 1 &&
        (arguments.first() == QLatin1String("--help") || arguments.first() == QLatin1String("-h"))) {
        out << kUsage;
        return PollExit::Done;
    }
    if (arguments.size() == 1 &&
        (arguments.first() == QLatin1String("--version") || arguments.first() == QLatin1String("-v"))) {
        out << "poll " << CHRONODEX_VERSION << '\n';
        return PollExit::Done;
    }
    PollCommandLine commandLine;
    QString error;
    if (!parsePollCommandLine(arguments, commandLine, error)) {
        err << "poll: " << error << '\n' << kUsage;
        return PollExit::Usage;
    }
    // The parser accepts this mode, but this function has no window to offer, so it counts as a
    // usage error.
    if (commandLine.mode == PollCommandLine::Mode::Interactive) {
        err << "poll: la liste des horloges s'ouvre dans une fenêtre, il faut un écran\n" << kUsage;
        return PollExit::Usage;
    }

    // The poll program's data module: the alias QTA, System.db and Lang.DB, the date format.
    const QString settingsFile = chronodex::db::installationSettingsPath();
    AliasStore aliases(settingsFile);
    // load() gives back an error that tests true on failure, so the block is the failing case.
    if (auto e = aliases.load()) {
        err << "poll: impossible de lire les réglages d'installation " << settingsFile << " : " << e.message
            << '\n';
        return PollExit::DataProblem;
    }
    // Built after the aliases are loaded, since it looks up the data folder through them.
    TMasterData masterData(aliases);
    if (!masterData.AliasQTAExist()) {
        err << "poll: l'alias " << kAlias << " n'est pas défini dans " << settingsFile
            << " ; créez-le d'abord avec le programme principal ou l'outil des alias\n";
        return PollExit::DataProblem;
    }
    if (!masterData.tablesOpen()) {
        err << "poll: impossible d'ouvrir le dossier de données de l'alias " << kAlias << " ("
            << masterData.DataFolder << ") : " << masterData.lastError().message << '\n';
        return PollExit::DataProblem;
    }
    // Uses the database of masterData, which is declared earlier and so is destroyed after the
    // store.
    TablePollStore store(masterData.database());
    if (!store.checkTables()) {
        err << "poll: impossible de lire les tables de " << masterData.DataFolder << " : "
            << store.lastError() << '\n';
        return PollExit::DataProblem;
    }

    StreamTextSink memo(out);
    // This call also prints the warning about a bad time scale, after the data checks have passed.
    SystemTimeSource time(pollTimeScale(err));
    QtSerialPort port;
    ClockLink link(port, time, memo, PollProgramKind::PollProgram);
    // The handler keeps a reference to err, which is declared before the link and outlives it.
    // Flushing shows a port problem at once instead of at the end of the run.
    link.setPortProblemHandler([&err](const QString& line) {
        err << "poll: " << line << '\n';
        err.flush();
    });
    PollSessionOptions options;
    options.kind = PollProgramKind::PollProgram;
    // The punch files go to the directory the program was started in, not to the alias's data
    // folder, from which the tables are read.
    options.dataFolder = QDir::currentPath();
    options.dateFormat = masterData.dateFormat();
    // Nobody is there to close a message box: the box's text goes to the memo and to
    // standard error, and the run goes on.
    options.errorBox = [&](const QString& text) {
        // The callback holds references to memo and err; both are declared before the session and
        // so still exist whenever it calls.
        ShowLine(memo, text);
        err << "poll: Erreur : " << text << '\n';
        err.flush();
    };
    PollSession session(link, store, options);

    // One clock also needs the store and the command line, which names the operation, branch and
    // model; polling all of them needs just the session.
    const bool done = commandLine.mode == PollCommandLine::Mode::AllClocks
                          ? runPollAllClocks(session)
                          : runPollOneClock(session, store, commandLine);
    out.flush();
    // A run that started but did not complete its clocks has its own status, apart from usage and
    // data problems, so a calling script can tell them apart.
    return done ? PollExit::Done : PollExit::ClocksNotDone;
}
