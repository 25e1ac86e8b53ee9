/*
 * Lists the punch days that need a look, with the reasons for each. runWorklistCommand turns the
 * selection options into period choices through resolveSelection and runs a punch::Revue for each
 * choice. The resulting lines are printed at once through lineText, or gathered through lineJson
 * into one JSON object printed at the end. One running count of days covers all the choices.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "clicommand.h"
#include "clidata.h"
#include "clilanguage.h"
#include "cliparser.h"
#include "cliperiod.h"
#include "punch/revue.h"

using namespace chronodex;

namespace {

constexpr const char* kCommand = "worklist";

const char* const kUsage =
    "Usage: chronodex-cli worklist [--branch N] [--from DATE] [--to DATE] [--emp-from N]\n"
    "                              [--emp-to N] [--stored-selection] [--json]\n"
    "Lists the punch days of the period that need a look, one line a day with its reasons:\n"
    "a missing punch, lateness, a day longer than the longest day of System.db (Hrs_max,\n"
    "decimal hours; blank or 0: none), an imported punch marked \"E\", a hand correction that\n"
    "a reconversion would replace. An option not given stands for its whole range: every branch,\n"
    "the dates from the first to the last work date. --stored-selection starts from the period\n"
    "selection stored in System.db instead. Dates are YYYY-MM-DD. Nothing is written.\n";

// Reasons are given by revueReasonName, which takes no language, so a script reads the same words
// whatever language the text output uses.
QJsonObject lineJson(const punch::RevueLine& line) {
    QJsonArray reasons;
    for (punch::RevueReason r : line.reasons)
        reasons.append(punch::revueReasonName(r));
    return QJsonObject{{"date", line.date.toString(Qt::ISODate)},
                       {"employee", line.employee},
                       {"card", line.card},
                       {"name", line.name},
                       {"reasons", reasons}};
}

// The name brings its own two leading spaces, so a line without one closes up: "employee 12  card
// 57: first reason; second reason" after the date.
QString lineText(const punch::RevueLine& line) {
    QStringList reasons;
    for (punch::RevueReason r : line.reasons)
        reasons << punch::revueReasonText(r, cliLanguage() == CliLanguage::English);
    return cliText("%1  employé %2  carte %3%4 : %5", "%1  employee %2  card %3%4: %5")
        .arg(line.date.toString(Qt::ISODate))
        .arg(line.employee)
        .arg(line.card)
        .arg(line.name.isEmpty() ? QString() : QStringLiteral("  ") + line.name)
        .arg(reasons.join(QStringLiteral("; ")));
}

}  // namespace

int runWorklistCommand(const QStringList& args) {
    CliParser parser(QString::fromLatin1(kCommand), QString::fromUtf8(kUsage));
    // Declares the options that readSelectionOptions reads back below, so it must run before
    // parse.
    addSelectionOptions(parser, CliEmployees);
    parser.addFlag(QStringLiteral("json"));
    if (const std::optional<int> status = parser.parse(args))
        return *status;
    // Read before the installation is opened, so a wrong option is reported without touching the
    // store.
    core::SelectionOptions options;
    if (const std::optional<int> status = readSelectionOptions(parser, &options))
        return *status;
    const bool json = parser.isSet(QStringLiteral("json"));
    db::Database database;
    db::DateFormat dateFormat;
    if (!openInstallation(kCommand, database, &dateFormat))
        return 1;
    QList<db::PeriodChoice> choices;
    if (const std::optional<int> status = resolveSelection(kCommand, database, options, &choices))
        return *status;

    QJsonArray branches;
    int days = 0;
    for (const db::PeriodChoice& period : std::as_const(choices)) {
        // A new object for each choice, so the lines read below belong to this period only.
        punch::Revue revue(database);
        revue.setPeriod(period);
        // A failure ends the whole command. In text mode the choices already handled have been
        // written; in JSON mode nothing has, since the object is printed only after the loop.
        if (!revue.run())
            return cliFailure(kCommand, revue.lastError());
        // Counts lines over all choices: two choices with 3 and 4 lines give 7.
        days += int(revue.lines().size());
        if (json) {
            QJsonArray lines;
            for (const punch::RevueLine& line : revue.lines())
                lines.append(lineJson(line));
            branches.append(QJsonObject{{"selection", selectionJson(period, options.stored)},
                                        {"branch", period.branch},
                                        {"from", period.firstDate.toString(Qt::ISODate)},
                                        {"to", period.lastDate.toString(Qt::ISODate)},
                                        {"days", lines}});
        } else {
            // The heading is written even when the choice has no lines, which shows that it was
            // looked at.
            cliOut() << selectionText(period, options.stored) << "\n";
            for (const punch::RevueLine& line : revue.lines())
                cliOut() << lineText(line) << "\n";
        }
    }
    if (json)
        cliPrintJson(QJsonObject{{"ok", true}, {"branches", branches}, {"days", days}});
    else
        cliOut() << cliText("%1 jours à revoir\n", "%1 days to look at\n").arg(days);
    cliOut().flush();
    // Days found are a result and not a failure, so the status is 0 whether or not the list is
    // empty.
    return 0;
}
