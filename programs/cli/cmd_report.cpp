/*
 * Lays out one named report and sends it to a PDF file or, as plain text, to standard output. The
 * options are read and checked first, so that a wrong command line ends before any settings or
 * tables are opened. The selection is then resolved to a single branch and period, which fills a
 * ReportRequest together with the report's own options. prepareReport may change that request or
 * ask to skip it; otherwise buildReport turns it into a definition, and layoutReport runs the
 * definition against the database and the chosen output.
 */
#include <QDate>
#include <limits>
#include <optional>

#include <QJsonObject>

#include "clicommand.h"
#include "clidata.h"
#include "clilanguage.h"
#include "cliparser.h"
#include "cliperiod.h"
#include "core/masterdata.h"
#include "db/aliasstore.h"
#include "db/installationsettings.h"
#include "reports/pdfoutput.h"
#include "reports/reportcatalog.h"
#include "reports/reportlayout.h"
#include "reports/textoutput.h"

using namespace chronodex;

namespace {

// The optional fields tell an option that was not given from one given with its default value. The
// defaults are filled in by runReportCommand, since they can differ by use: without --sort,
// request.order keeps its own value while the labels are ordered by card.
struct ReportOptions {
    QString name;
    QString pdf;
    bool text = false;
    std::optional<QString> title, model;
    std::optional<reports::EmployeeOrder> order;
    std::optional<int> periods, firstLabel;
    std::optional<reports::DepartmentPeriodKind> periodKind;
    std::optional<reports::LabelLine> function, department;
};

// The report names are joined in at run time, but the limits are plain text: the 1 to 30 for
// labels has to follow kLabelsPerSheet, which the check in runReportCommand uses.
void printUsage(QTextStream& out) {
    out << "Usage: chronodex-cli report NAME [--branch N --from DATE --to DATE]\n"
           "                             [--emp-from N --emp-to N --dep-from N --dep-to N]\n"
           "                             [--stored-selection] [--title TEXT] [--sort emp|card|dept]\n"
           "                             (--pdf FILE [--json] | --text)\n"
           "                             [--model CODE] [--periods N --kind weekly|biweekly|monthly]\n"
           "                             [--first-label N --function none|top|bottom\n"
           "                              --department none|top|bottom]\n"
           "Lays out a report and writes it as PDF, or prints its texts page by page in reading\n"
           "order (a line \"page N\" before each page; items of a line separated by tabs).\n"
           "NAME: "
        << reports::reportNames().join(", ")
        << ".\n"
           "An option not given stands for its whole range: the installation's one branch (give\n"
           "--branch when there are several), every employee and department, the dates from the\n"
           "first to the last work date of the branch. --stored-selection starts from the period\n"
           "selection stored in System.db instead. Dates are YYYY-MM-DD. --title is the daily report's title "
           "(default\n"
           "\"Heures originales\"), --sort the order of the employee list (default emp) and of the\n"
           "labels (default card).\n"
           "hours-by-department refills the work table TmpHrs_dept.db with N periods (default 1) of\n"
           "7 days (weekly, the default), 14 days (biweekly) or calendar months (monthly) from the\n"
           "first date, then lays the report out; --to only goes into the header.\n"
           "labels-front and labels-back start at label N of the sheet (1 to 30, default 1);\n"
           "labels-front prints the function and the department name on the top or bottom line.\n"
           "authorisations prints nothing when the model (--model, else the stored selection's) does\n"
           "not ask for authorisation, and says so.\n";
}

// Reads the report's own options; prints a wrong one and returns the usage status.
std::optional<int> readReportOptions(const CliParser& p, ReportOptions* o) {
    // Prints the error and wraps the status, so a filled optional tells the caller to stop with it
    // and an empty one to carry on.
    const auto wrong = [](const QString& text) { return std::optional<int>(cliUsageError("report", text)); };
    o->name = p.positionals().first();
    o->text = p.isSet("text");
    o->pdf = p.value("pdf");
    // Both options share the whole-number check, and the conditional at the end picks the field to
    // assign: --periods 3 puts 3 into periods, while \"3x\" is refused. The range is not tested
    // here but in runReportCommand, where the report kind is known.
    for (const char* name : {"periods", "first-label"}) {
        if (!p.isSet(name))
            continue;
        bool ok = false;
        const int n = p.value(name).toInt(&ok);
        if (!ok)
            return wrong(
                cliText("--%1 demande un nombre entier, pas « %2 »", "--%1 needs a whole number, not \"%2\"")
                    .arg(QString::fromLatin1(name), p.value(name)));
        (QLatin1String(name) == QLatin1String("periods") ? o->periods : o->firstLabel) = n;
    }
    if (p.isSet("kind")) {
        o->periodKind = reports::departmentPeriodKindFromName(p.value("kind"));
        if (!o->periodKind)
            return wrong(cliText("--kind demande weekly, biweekly ou monthly, pas « %1 »",
                                 "--kind needs weekly, biweekly or monthly, not \"%1\"")
                             .arg(p.value("kind")));
    }
    for (const char* name : {"function", "department"}) {
        if (!p.isSet(name))
            continue;
        const QString value = p.value(name);
        // The word none is a valid answer and gives LabelLine::None. Only an unknown word leaves
        // the optional empty, so the test below must look at the optional and not at the value
        // inside it.
        const std::optional<reports::LabelLine> line =
            value == "none"     ? std::optional(reports::LabelLine::None)
            : value == "top"    ? std::optional(reports::LabelLine::Top)
            : value == "bottom" ? std::optional(reports::LabelLine::Bottom)
                                : std::nullopt;
        if (!line)
            return wrong(cliText("--%1 demande none, top ou bottom, pas « %2 »",
                                 "--%1 needs none, top or bottom, not \"%2\"")
                             .arg(QString::fromLatin1(name), value));
        (QLatin1String(name) == QLatin1String("function") ? o->function : o->department) = line;
    }
    if (p.isSet("model"))
        o->model = p.value("model");
    if (p.isSet("title"))
        o->title = p.value("title");
    if (p.isSet("sort")) {
        const QString value = p.value("sort");
        if (value == "emp")
            o->order = reports::EmployeeOrder::Employee;
        else if (value == "card")
            o->order = reports::EmployeeOrder::Card;
        else if (value == "dept")
            o->order = reports::EmployeeOrder::Department;
        else
            return wrong(cliText("--sort demande emp, card ou dept, pas « %1 »",
                                 "--sort needs emp, card or dept, not \"%1\"")
                             .arg(value));
    }
    // The two sides are equal exactly when both outputs or neither are asked for: --text with a
    // file compares true with true, no option at all false with false. An empty --pdf value counts
    // as not given.
    if (o->text == !o->pdf.isEmpty())
        return wrong(cliText("donnez soit --pdf FICHIER, soit --text", "give either --pdf FILE or --text"));
    if (o->text && p.isSet("json"))
        return wrong(cliText("--json va avec --pdf : --text imprime le rapport lui-même",
                             "--json goes with --pdf: --text prints the report itself"));
    return std::nullopt;
}

}  // namespace

int runReportCommand(const QStringList& args) {
    QString usage;
    {
        QTextStream text(&usage);
        printUsage(text);
    }
    CliParser parser(QStringLiteral("report"), usage);
    addSelectionOptions(parser, CliEmployees | CliDepartments | CliModel);
    for (const char* name :
         {"pdf", "title", "sort", "periods", "kind", "first-label", "function", "department"})
        parser.addValueOption(QString::fromLatin1(name));
    parser.addFlag(QStringLiteral("text"));
    parser.addFlag(QStringLiteral("json"));
    parser.setPositionals(1, 1,
                          cliText("il manque le NOM ; l'un de %1", "NAME is missing; one of %1")
                              .arg(reports::reportNames().join(", ")));
    if (const std::optional<int> status = parser.parse(args))
        return *status;
    // The period and range options are common to the selection and are read apart from the
    // report's own, which follow in readReportOptions. Either reader ends the command with its own
    // status.
    core::SelectionOptions options;
    if (const std::optional<int> status = readSelectionOptions(parser, &options))
        return *status;
    ReportOptions o;
    if (const std::optional<int> status = readReportOptions(parser, &o))
        return *status;
    const bool json = parser.isSet(QStringLiteral("json"));
    const std::optional<reports::ReportKind> kind = reports::reportKindFromName(o.name);
    if (!kind)
        return cliUsageError(
            "report", cliText("rapport inconnu « %1 » ; l'un de %2", "unknown report \"%1\"; one of %2")
                          .arg(o.name, reports::reportNames().join(", ")));

    // A missing option counts as 1 and so passes. The limit is tested for every report, also for
    // those that print no labels, so --first-label 0 is refused with any NAME.
    if (o.firstLabel.value_or(1) < 1 || o.firstLabel.value_or(1) > reports::kLabelsPerSheet)
        return cliUsageError("report", cliText("--first-label demande une étiquette de 1 à %1, pas %2",
                                               "--first-label needs a label from 1 to %1, not %2")
                                           .arg(reports::kLabelsPerSheet)
                                           .arg(o.firstLabel.value_or(1)));
    // Unlike the label number, the count of periods is tested only for the report that uses it;
    // with another NAME an odd --periods value goes through unremarked.
    if (*kind == reports::ReportKind::HoursByDepartment &&
        (o.periods.value_or(1) < 1 || o.periods.value_or(1) > reports::kMaxDepartmentPeriods))
        return cliUsageError("report", cliText("--periods demande un nombre de 1 à %1, pas %2",
                                               "--periods needs a number from 1 to %1, not %2")
                                           .arg(reports::kMaxDepartmentPeriods)
                                           .arg(o.periods.value_or(1)));
    // The aliases have to be loaded before TMasterData is built on them, and the object must
    // outlive masterData.
    db::AliasStore aliases(db::installationSettingsPath());
    if (db::DbError e = aliases.load())
        return cliFailure("report", e.message);
    core::TMasterData masterData(aliases);
    if (const std::optional<int> status = masterDataProblem("report", aliases, masterData))
        return *status;
    QList<db::PeriodChoice> choices;
    // The resolved list may hold several choices, one choice or none. Several are turned away just
    // below, so choices.first() is the whole selection from there on.
    if (const std::optional<int> status =
            resolveSelection("report", masterData.database(), options, &choices))
        return *status;
    if (const std::optional<int> status = refuseSeveralBranches("report", choices))
        return *status;
    if (choices.isEmpty()) {
        // A list of employees, cards or labels needs no date: the branch alone is enough, the
        // installation's only one when none is given.
        QList<int> branches;
        // The branches are looked up only when they can help: the report needs no dates and
        // --branch was not given. In the other cases the list stays empty.
        if (!reports::reportUsesDates(*kind) && !options.branch)
            if (db::DbError e = core::CommandLineSelection::branches(masterData.database(), &branches))
                return cliFailure("report", e.message);
        // A dated report cannot go on without work dates. One without dates goes on with --branch,
        // or when the installation has exactly one branch: a sole branch 4 is taken, whereas none
        // at all or both 4 and 5 end here.
        if (reports::reportUsesDates(*kind) || (!options.branch && branches.size() != 1))
            return cliFailure(
                "report", cliText("aucune date de travail pour ce rapport : donnez --branch, --from et --to",
                                  "no work date for this report; give --branch, --from and --to"));
        db::PeriodChoice only;
        // With --branch given the list is empty, and value(0) then yields 0 instead of reading
        // past the end; value_or drops that 0 in favour of the option.
        only.branch = options.branch.value_or(branches.value(0));
        choices.append(only);
    }
    const db::PeriodChoice& chosen = choices.first();
    // Has to come before fromMasterData, which takes its selection from masterData; loaded later,
    // the stored values would not reach the request.
    if (options.stored)
        masterData.loadSelectionFromSystem();
    reports::ReportRequest request;
    request.kind = *kind;
    request.selection = reports::ReportSelection::fromMasterData(masterData);
    // A reference into the request, so the assignments below overwrite the branch, ranges and
    // dates in place. What fromMasterData set besides these fields is kept.
    reports::ReportSelection& s = request.selection;
    s.branch = chosen.branch;
    // The order of precedence is --model, then the stored selection's model, then that of the
    // resolved period. A --model given with an empty value still wins, because only its presence
    // is tested.
    s.model = o.model.value_or(options.stored ? s.model : chosen.model);
    s.firstEmployee = chosen.firstEmployee;
    s.lastEmployee = chosen.lastEmployee;
    s.firstDepartment = chosen.firstDepartment;
    s.lastDepartment = chosen.lastDepartment;
    s.firstDate = chosen.firstDate;
    s.lastDate = chosen.lastDate;
    if (o.title)
        request.title = *o.title;
    if (o.order)
        request.order = *o.order;
    // The label settings are filled for every kind of report, so they need defaults of their own
    // here even when no label option was given.
    request.labels.order = o.order.value_or(reports::EmployeeOrder::Card);
    request.labels.firstLabel = o.firstLabel.value_or(1);
    request.labels.function = o.function.value_or(reports::LabelLine::None);
    request.labels.department = o.department.value_or(reports::LabelLine::None);
    request.periods = o.periods.value_or(1);
    request.periodKind = o.periodKind.value_or(reports::DepartmentPeriodKind::Weekly);
    bool skip = false;
    QString notice;
    // Works on the request through a pointer and must therefore run before buildReport reads it.
    // For hours-by-department this is also the point where its work table has to be filled, ahead
    // of the layout.
    if (db::DbError e = reports::prepareReport(masterData.database(), &request, &skip, &notice))
        return cliFailure("report", e.message);
    // A skipped report is a success with nothing to print: the notice takes the place of the
    // report, no PdfOutput is created, and the status is 0.
    if (skip) {
        if (json)
            cliPrintJson(QJsonObject{{"ok", true},
                                     {"skipped", true},
                                     {"notice", notice},
                                     {"selection", selectionJson(chosen, options.stored)}});
        else
            cliOut() << notice << "\n";
        return 0;
    }

    const reports::ReportDefinition report = reports::buildReport(request);
    reports::ReportEnvironment env;
    env.dates = masterData.dateFormat();
    if (o.text) {
        // The selection goes out ahead of the layout, so the text output starts with it and the
        // first page follows.
        cliOut() << selectionText(chosen, options.stored) << "\n";
        reports::TextOutput text(cliOut());
        const reports::LayoutResult r = reports::layoutReport(masterData.database(), report, env, text);
        if (r.error)
            return cliFailure("report", r.error.message);
        // Here the output is standard output, so a cancelled layout without an error is reported
        // as a stream that no longer takes text. The database error is tested first because it
        // gives the more exact reason.
        if (r.cancelled)
            return cliFailure("report", cliText("la sortie standard ne peut pas être écrite",
                                                "standard output could not be written"));
        return 0;
    }
    reports::PdfOutput pdf(o.pdf);
    const reports::LayoutResult r = reports::layoutReport(masterData.database(), report, env, pdf);
    if (r.error)
        return cliFailure("report", r.error.message);
    // A layout without a database error may still have failed to write its file, so the output is
    // asked as well before success is printed.
    if (pdf.failed())
        return cliFailure("report", pdf.reason());
    if (json) {
        cliPrintJson(QJsonObject{{"ok", true},
                                 {"file", o.pdf},
                                 {"pages", r.pages},
                                 {"rows", qint64(r.rows)},
                                 {"selection", selectionJson(chosen, options.stored)}});
        return 0;
    }
    // The noun follows the count, as in \"1 page\" but \"2 pages\"; the rows have one wording for
    // all numbers.
    cliOut() << selectionText(chosen, options.stored) << "\n"
             << cliText("%1 écrit (%2 %3, %4 lignes)\n", "wrote %1 (%2 %3, %4 rows)\n")
                    .arg(o.pdf)
                    .arg(r.pages)
                    .arg(r.pages == 1 ? cliText("page", "page") : cliText("pages", "pages"))
                    .arg(r.rows);
    return 0;
}
