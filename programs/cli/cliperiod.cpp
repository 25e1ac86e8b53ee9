#include "cliperiod.h"

#include <QDate>
#include <limits>

#include "clicommand.h"
#include "clilanguage.h"
#include "cliparser.h"

using namespace chronodex;

void addSelectionOptions(CliParser& parser, int parts) {
    for (const char* name : {"branch", "from", "to"})
        parser.addValueOption(QString::fromLatin1(name));
    if (parts & CliEmployees) {
        parser.addValueOption(QStringLiteral("emp-from"));
        parser.addValueOption(QStringLiteral("emp-to"));
    }
    if (parts & CliDepartments) {
        parser.addValueOption(QStringLiteral("dep-from"));
        parser.addValueOption(QStringLiteral("dep-to"));
    }
    if (parts & CliModel)
        parser.addValueOption(QStringLiteral("model"));
    parser.addFlag(QStringLiteral("stored-selection"));
}

std::optional<int> readSelectionOptions(const CliParser& parser, core::SelectionOptions* out) {
    const QByteArray command = parser.command().toUtf8();
    const std::pair<const char*, std::optional<int>*> numbers[] = {
        {"branch", &out->branch},         {"emp-from", &out->firstEmployee},
        {"emp-to", &out->lastEmployee},   {"dep-from", &out->firstDepartment},
        {"dep-to", &out->lastDepartment},
    };
    for (const auto& [name, target] : numbers) {
        const QString option = QString::fromLatin1(name);
        if (!parser.isSet(option))
            continue;
        int n = 0;
        if (const QString wrong = cliNumberProblem(QStringLiteral("--") + option, parser.value(option), &n);
            !wrong.isEmpty())
            return cliUsageError(command.constData(), wrong);
        *target = n;
    }
    for (const char* name : {"from", "to"}) {
        const QString option = QString::fromLatin1(name);
        if (!parser.isSet(option))
            continue;
        const QDate date = QDate::fromString(parser.value(option), Qt::ISODate);
        if (!date.isValid())
            return cliUsageError(command.constData(), cliText("--%1 « %2 » n'est pas une date AAAA-MM-JJ",
                                                              "--%1 \"%2\" is not a date YYYY-MM-DD")
                                                          .arg(option, parser.value(option)));
        (option == QLatin1String("from") ? out->firstDate : out->lastDate) = date;
    }
    if (parser.isSet(QStringLiteral("model")))
        out->model = parser.value(QStringLiteral("model"));
    out->stored = parser.isSet(QStringLiteral("stored-selection"));
    if (out->firstDate.isValid() && out->lastDate.isValid() && out->lastDate < out->firstDate)
        return cliUsageError(
            command.constData(),
            cliText("--from %1 vient après --to %2", "--from %1 is after --to %2")
                .arg(out->firstDate.toString(Qt::ISODate), out->lastDate.toString(Qt::ISODate)));
    return std::nullopt;
}

std::optional<int> resolveSelection(const char* command, db::Database& database,
                                    const core::SelectionOptions& options, QList<db::PeriodChoice>* choices) {
    if (db::DbError e = core::CommandLineSelection::resolve(database, options, choices))
        return cliFailure(command, options.stored ? cliText("la sélection enregistrée dans System.db ne peut "
                                                            "pas être lue : %1",
                                                            "the selection stored in System.db cannot be "
                                                            "read: %1")
                                                        .arg(e.message)
                                                  : e.message);
    for (const db::PeriodChoice& c : std::as_const(*choices)) {
        if (!c.firstDate.isValid() || !c.lastDate.isValid())
            return cliFailure(command, cliText("la période n'a pas de première ou de dernière date : "
                                               "donnez --from et --to",
                                               "the period has no first or last date; give --from and --to"));
        if (c.lastDate < c.firstDate)
            return cliUsageError(
                command, cliText("la dernière date %1 vient avant la première %2",
                                 "the last date %1 comes before the first date %2")
                             .arg(c.lastDate.toString(Qt::ISODate), c.firstDate.toString(Qt::ISODate)));
    }
    return std::nullopt;
}

namespace {

bool wholeLow(int v) {
    return v == std::numeric_limits<int>::min();
}
bool wholeHigh(int v) {
    return v == std::numeric_limits<int>::max();
}

QString rangeText(int low, int high) {
    if (wholeLow(low) && wholeHigh(high))
        return cliText("tous", "all");
    return QStringLiteral("%1-%2").arg(wholeLow(low) ? QString() : QString::number(low),
                                       wholeHigh(high) ? QString() : QString::number(high));
}

QJsonValue bound(int v) {
    return wholeLow(v) || wholeHigh(v) ? QJsonValue() : QJsonValue(v);
}

}  // namespace

QString selectionText(const db::PeriodChoice& c, bool stored) {
    return cliText("%1 : succursale %2, du %3 au %4, employés %5, départements %6",
                   "%1: branch %2, %3 to %4, employees %5, departments %6")
        .arg(stored ? cliText("Sélection enregistrée (System.db)", "Stored selection (System.db)")
                    : cliText("Sélection de la ligne de commande", "Command-line selection"))
        .arg(c.branch)
        .arg(c.firstDate.toString(Qt::ISODate), c.lastDate.toString(Qt::ISODate),
             rangeText(c.firstEmployee, c.lastEmployee), rangeText(c.firstDepartment, c.lastDepartment));
}

QJsonObject selectionJson(const db::PeriodChoice& c, bool stored) {
    return QJsonObject{
        {"source", stored ? "stored" : "options"},     {"branch", c.branch},
        {"from", c.firstDate.toString(Qt::ISODate)},   {"to", c.lastDate.toString(Qt::ISODate)},
        {"employeesFrom", bound(c.firstEmployee)},     {"employeesTo", bound(c.lastEmployee)},
        {"departmentsFrom", bound(c.firstDepartment)}, {"departmentsTo", bound(c.lastDepartment)}};
}
