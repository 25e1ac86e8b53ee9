#include <QDate>
#include <limits>
#include <optional>

#include "clicommand.h"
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

struct ReportOptions {
    QString name;
    QString pdf;
    bool text = false;
    std::optional<QString> title, model;
    std::optional<reports::EmployeeOrder> order;
    CliRangeOptions ranges;
    std::optional<int> periods, firstLabel;
    std::optional<reports::DepartmentPeriodKind> periodKind;
    std::optional<reports::LabelLine> function, department;
};

void printUsage() {
    cliOut() << "Usage: chronodex-cli report NAME [--branch N --from DATE --to DATE]\n"
                "                             [--emp-from N --emp-to N --dep-from N --dep-to N]\n"
                "                             [--title TEXT] [--sort emp|card|dept] (--pdf FILE | --text)\n"
                "                             [--model CODE] [--periods N --kind weekly|biweekly|monthly]\n"
                "                             [--first-label N --function none|top|bottom\n"
                "                              --department none|top|bottom]\n"
                "Lays out a report and writes it as PDF, or prints its texts page by page in reading\n"
                "order (a line \"page N\" before each page; items of a line separated by tabs).\n"
                "NAME: "
             << reports::reportNames().join(", ")
             << ".\n"
                "Without range options the period selection stored in System.db is used. With any, the\n"
                "employee and department ranges not given are open and the branch and dates not given\n"
                "are the stored ones. Dates are YYYY-MM-DD. --title is the daily report's title (default\n"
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

// Returns an empty text when the arguments are sound, else what was wrong.
QString parseReportOptions(const QStringList& args, ReportOptions* o) {
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == "--text") {
            o->text = true;
            continue;
        }
        if (!a.startsWith("--")) {
            if (!o->name.isEmpty())
                return QStringLiteral("unexpected argument %1").arg(a);
            o->name = a;
            continue;
        }
        if (i + 1 >= args.size())
            return QStringLiteral("%1 needs a value").arg(a);
        const QString value = args[++i];
        if (cliLooksLikeOption(value))
            return QStringLiteral("« %1 » ressemble à une option et non à la valeur attendue pour %2")
                .arg(value, a);
        QString wrong;
        if (takeRangeOption(a, value, &o->ranges, &wrong)) {
            if (!wrong.isEmpty())
                return wrong;
            continue;
        }
        std::optional<int>* number = a == "--periods"       ? &o->periods
                                     : a == "--first-label" ? &o->firstLabel
                                                            : nullptr;
        if (number) {
            bool ok = false;
            *number = value.toInt(&ok);
            if (!ok)
                return QStringLiteral("%1 needs a whole number, not \"%2\"").arg(a, value);
        } else if (a == "--kind") {
            o->periodKind = reports::departmentPeriodKindFromName(value);
            if (!o->periodKind)
                return QStringLiteral("--kind needs weekly, biweekly or monthly, not \"%1\"").arg(value);
        } else if (a == "--function" || a == "--department") {
            const std::optional<reports::LabelLine> line =
                value == "none"     ? std::optional(reports::LabelLine::None)
                : value == "top"    ? std::optional(reports::LabelLine::Top)
                : value == "bottom" ? std::optional(reports::LabelLine::Bottom)
                                    : std::nullopt;
            if (!line)
                return QStringLiteral("%1 needs none, top or bottom, not \"%2\"").arg(a, value);
            (a == "--function" ? o->function : o->department) = line;
        } else if (a == "--pdf") {
            o->pdf = value;
        } else if (a == "--model") {
            o->model = value;
        } else if (a == "--title") {
            o->title = value;
        } else if (a == "--sort") {
            if (value == "emp")
                o->order = reports::EmployeeOrder::Employee;
            else if (value == "card")
                o->order = reports::EmployeeOrder::Card;
            else if (value == "dept")
                o->order = reports::EmployeeOrder::Department;
            else
                return QStringLiteral("--sort needs emp, card or dept, not \"%1\"").arg(value);
        } else {
            return QStringLiteral("unknown option %1").arg(a);
        }
    }
    if (o->name.isEmpty())
        return QStringLiteral("NAME is missing; one of %1").arg(reports::reportNames().join(", "));
    if (o->text == !o->pdf.isEmpty())
        return QStringLiteral("give either --pdf FILE or --text");
    return {};
}

}  // namespace

int runReportCommand(const QStringList& args) {
    if (args.isEmpty() || args.contains("--help")) {
        printUsage();
        return args.isEmpty() ? 2 : 0;
    }
    ReportOptions o;
    if (const QString wrong = parseReportOptions(args, &o); !wrong.isEmpty())
        return cliUsageError("report", wrong);
    const std::optional<reports::ReportKind> kind = reports::reportKindFromName(o.name);
    if (!kind)
        return cliUsageError("report", QStringLiteral("unknown report \"%1\"; one of %2")
                                           .arg(o.name, reports::reportNames().join(", ")));

    db::AliasStore aliases(db::installationSettingsPath());
    if (db::DbError e = aliases.load())
        return cliFailure("report", e.message);
    core::TMasterData masterData(aliases);
    if (!masterData.tablesOpen()) {
        const QString why = masterData.lastError().message;
        return cliFailure("report", why.isEmpty() ? QStringLiteral("the alias QTA does not exist in %1; run "
                                                                   "'chronodex-cli init FOLDER' first")
                                                        .arg(aliases.settingsFile())
                                                  : why);
    }
    masterData.loadSelectionFromSystem();
    reports::ReportRequest request;
    request.kind = *kind;
    request.selection = reports::ReportSelection::fromMasterData(masterData);
    reports::ReportSelection& s = request.selection;
    // Given ranges replace the stored selection: the employee and department ranges not given are
    // then open, the branch and dates not given stay those of System.db.
    const CliRangeOptions& given = o.ranges;
    if (given.branch || given.from.isValid() || given.to.isValid() || given.empFrom || given.empTo ||
        given.depFrom || given.depTo) {
        s.firstEmployee = s.firstDepartment = std::numeric_limits<int>::min();
        s.lastEmployee = s.lastDepartment = std::numeric_limits<int>::max();
    }
    s.branch = given.branch.value_or(s.branch);
    s.model = o.model.value_or(s.model);
    s.firstEmployee = given.empFrom.value_or(s.firstEmployee);
    s.lastEmployee = given.empTo.value_or(s.lastEmployee);
    s.firstDepartment = given.depFrom.value_or(s.firstDepartment);
    s.lastDepartment = given.depTo.value_or(s.lastDepartment);
    if (given.from.isValid())
        s.firstDate = given.from;
    if (given.to.isValid())
        s.lastDate = given.to;
    if (reports::reportUsesDates(*kind)) {
        if (!s.firstDate.isValid() || !s.lastDate.isValid())
            return cliFailure("report", "the period has no first or last date; give --from and --to");
        if (s.lastDate < s.firstDate)
            return cliUsageError(
                "report", QStringLiteral("--from %1 is after --to %2")
                              .arg(s.firstDate.toString(Qt::ISODate), s.lastDate.toString(Qt::ISODate)));
    }
    if (o.title)
        request.title = *o.title;
    if (o.order)
        request.order = *o.order;
    request.labels.order = o.order.value_or(reports::EmployeeOrder::Card);
    request.labels.firstLabel = o.firstLabel.value_or(1);
    request.labels.function = o.function.value_or(reports::LabelLine::None);
    request.labels.department = o.department.value_or(reports::LabelLine::None);
    if (request.labels.firstLabel < 1 || request.labels.firstLabel > reports::kLabelsPerSheet)
        return cliUsageError("report", QStringLiteral("--first-label needs a label from 1 to %1, not %2")
                                           .arg(reports::kLabelsPerSheet)
                                           .arg(request.labels.firstLabel));
    request.periods = o.periods.value_or(1);
    request.periodKind = o.periodKind.value_or(reports::DepartmentPeriodKind::Weekly);
    if (*kind == reports::ReportKind::HoursByDepartment &&
        (request.periods < 1 || request.periods > reports::kMaxDepartmentPeriods))
        return cliUsageError("report", QStringLiteral("--periods needs a number from 1 to %1, not %2")
                                           .arg(reports::kMaxDepartmentPeriods)
                                           .arg(request.periods));
    bool skip = false;
    QString notice;
    if (db::DbError e = reports::prepareReport(masterData.database(), &request, &skip, &notice))
        return cliFailure("report", e.message);
    if (skip) {
        cliOut() << notice << "\n";
        return 0;
    }

    const reports::ReportDefinition report = reports::buildReport(request);
    reports::ReportEnvironment env;
    env.dates = masterData.dateFormat();
    if (o.text) {
        reports::TextOutput text(cliOut());
        const reports::LayoutResult r = reports::layoutReport(masterData.database(), report, env, text);
        if (r.error)
            return cliFailure("report", r.error.message);
        if (r.cancelled)
            return cliFailure("report", "standard output could not be written");
        return 0;
    }
    reports::PdfOutput pdf(o.pdf);
    const reports::LayoutResult r = reports::layoutReport(masterData.database(), report, env, pdf);
    if (r.error)
        return cliFailure("report", r.error.message);
    if (pdf.failed())
        return cliFailure("report", pdf.reason());
    cliOut() << "wrote " << o.pdf << " (" << r.pages << (r.pages == 1 ? " page" : " pages") << ", " << r.rows
             << " rows)\n";
    return 0;
}
