/*
 * Compares the punch days of one model over a period under its stored fields and under fields
 * changed on the command line. runSimulateCommand parses the arguments and has readOptions check
 * what can be checked without a database, then opens the installation, finds the model's row and
 * lays the --set values over a copy of it. That copy goes to punch::Simulation, whose lines and
 * totals are printed as text or as one JSON object. The first problem met ends the command,
 * through cliUsageError for a wrong argument and cliFailure for work that failed.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "clicommand.h"
#include "clidata.h"
#include "clilanguage.h"
#include "cliparser.h"
#include "core/tablecsv.h"
#include "db/table.h"
#include "db/valuefit.h"
#include "punch/simulation.h"

using namespace chronodex;

namespace {

constexpr const char* kCommand = "simulate";

// Filled by readOptions before any table is open, so everything here is still as typed apart from
// the branch number and the dates.
struct SimulateOptions {
    bool json = false;
    int branch = -1;
    QString model;
    // Pairs of field name and raw text. The text stays unconverted because the type of a field is
    // known only once Model.DB is open. The pairs are applied in list order, so when a field
    // appears twice the later value stands.
    QList<std::pair<QString, QString>> sets;
    QDate from, to;
};

// The fields that name the model, or that decide how punches group into days: a preview of the
// stored days cannot try them.
bool cannotBeTried(const QString& field) {
    // Case is ignored, so hrs_nou is refused just like Hrs_nou.
    return field.compare(QLatin1String("Num_succ"), Qt::CaseInsensitive) == 0 ||
           field.compare(QLatin1String("Model"), Qt::CaseInsensitive) == 0 ||
           field.compare(QLatin1String("Hrs_nou"), Qt::CaseInsensitive) == 0 ||
           field.compare(QLatin1String("CFj_auto"), Qt::CaseInsensitive) == 0;
}

const char* const kUsage =
    "Usage: chronodex-cli simulate --branch N --model CODE [--set FIELD=VALUE ...]\n"
    "                              --from DATE --to DATE [--json]\n"
    "Evaluates every punch day of the model in the period with the stored model and with\n"
    "the fields given by --set changed, and prints the comparison per employee with the\n"
    "days that change. Nothing is written. Values are written as in CSV files; dates are\n"
    "YYYY-MM-DD.\n";

// Reads the parsed options into `o`; on a wrong or missing value prints it and returns the usage
// status.
std::optional<int> readOptions(const CliParser& parser, SimulateOptions* o) {
    o->json = parser.isSet(QStringLiteral("json"));
    // Collects the missing names first so that one message reports them together: with only
    // --model given it reads "missing --branch, --from, --to".
    QStringList missing;
    for (const char* name : {"branch", "model", "from", "to"})
        if (!parser.isSet(QString::fromLatin1(name)))
            missing << QStringLiteral("--") + QString::fromLatin1(name);
    if (!missing.isEmpty())
        return cliUsageError(kCommand, cliText("il manque %1", "missing %1").arg(missing.join(QStringLiteral(", "))));
    // An empty text means the number was accepted; the number itself comes back through the
    // pointer to o->branch.
    if (const QString wrong =
            cliNumberProblem(QStringLiteral("--branch"), parser.value(QStringLiteral("branch")), &o->branch);
        !wrong.isEmpty())
        return cliUsageError(kCommand, wrong);
    o->model = parser.value(QStringLiteral("model"));
    for (const QString& value : parser.values(QStringLiteral("set"))) {
        // Splits at the first equals sign, so A=B=C gives the field A and the value "B=C". The
        // test below refuses both a text without a sign (-1) and one that starts with it (0).
        // FIELD= passes and gives an empty value. Only the name is trimmed; spaces in the value
        // are kept.
        const qsizetype eq = value.indexOf(QLatin1Char('='));
        if (eq <= 0)
            return cliUsageError(kCommand, cliText("--set « %1 » n'est pas de la forme CHAMP=VALEUR",
                                                   "--set '%1' is not FIELD=VALUE")
                                               .arg(value));
        o->sets.append({value.left(eq).trimmed(), value.mid(eq + 1)});
    }
    for (const char* name : {"from", "to"}) {
        const QString value = parser.value(QString::fromLatin1(name));
        // A day that does not exist, such as 30 February, gives an invalid date just as garbled
        // text does, so one test covers both.
        const QDate date = QDate::fromString(value, Qt::ISODate);
        if (!date.isValid())
            return cliUsageError(kCommand, cliText("--%1 « %2 » n'est pas une date AAAA-MM-JJ",
                                                   "--%1 '%2' is not a date YYYY-MM-DD")
                                               .arg(QString::fromLatin1(name), value));
        (qstrcmp(name, "from") == 0 ? o->from : o->to) = date;
    }
    // Equal dates pass and make a period of one day.
    if (o->to < o->from)
        return cliUsageError(kCommand, cliText("--to précède --from", "--to comes before --from"));
    // No status means the options are complete and the caller goes on.
    return std::nullopt;
}

// The hours go out unrounded here, while the text output rounds them to two decimals.
QJsonObject figuresJson(const punch::SimulationFigures& f) {
    return {{"days", f.days},
            {"workedHours", f.workedHours},
            {"premiumHours", f.premiumHours},
            {"latenessMinutes", f.latenessMinutes}};
}

QString hours(double h) {
    return QString::number(h, 'f', 2);
}

// The plus sign starts at 0.005, where rounding to two decimals first shows something: 0.25 gives
// "+0.25" but 0.004 gives "0.00", not "+0.00". Negative numbers bring their own sign.
QString signedHours(double h) {
    return (h >= 0.005 ? QStringLiteral("+") : QString()) + QString::number(h, 'f', 2);
}

// Zero gets no sign, since a plus would suggest a change.
QString signedMinutes(int m) {
    return (m > 0 ? QStringLiteral("+") : QString()) + QString::number(m);
}

// b holds the figures before the change and a those after it. Differences are a minus b, so 8
// hours falling to 7.5 reads "8.00 -> 7.50 (-0.50)". The first arg call fills %1 to %6 together;
// each later call fills the lowest marker left, so those three must stay in the order %7, %8, %9.
QString comparison(const punch::SimulationFigures& b, const punch::SimulationFigures& a) {
    return cliText("travaillées %1 -> %2 (%3), prime %4 -> %5 (%6), retard %7 -> %8 min (%9)",
                   "worked %1 -> %2 (%3), premium %4 -> %5 (%6), lateness %7 -> %8 min (%9)")
        .arg(hours(b.workedHours), hours(a.workedHours), signedHours(a.workedHours - b.workedHours),
             hours(b.premiumHours), hours(a.premiumHours), signedHours(a.premiumHours - b.premiumHours))
        .arg(b.latenessMinutes)
        .arg(a.latenessMinutes)
        .arg(signedMinutes(a.latenessMinutes - b.latenessMinutes));
}

}  // namespace

int runSimulateCommand(const QStringList& args) {
    CliParser parser(QString::fromLatin1(kCommand), QString::fromUtf8(kUsage));
    for (const char* name : {"branch", "model", "from", "to"})
        parser.addValueOption(QString::fromLatin1(name));
    parser.addRepeatedOption(QStringLiteral("set"));
    parser.addFlag(QStringLiteral("json"));
    if (const std::optional<int> status = parser.parse(args))
        return *status;
    SimulateOptions o;
    if (const std::optional<int> status = readOptions(parser, &o))
        return *status;
    db::Database database;
    db::DateFormat dateFormat;
    if (!openInstallation(kCommand, database, &dateFormat))
        return 1;

    db::Table model(database, QStringLiteral("Model.DB"));
    if (db::DbError e = model.open())
        return cliFailure(kCommand, e.message);
    db::DbError error;
    // The key is the branch followed by the model code. A false result has two causes, told apart
    // by error: when set, the search itself failed; when not, the table holds no such row.
    if (!model.findKey({o.branch, o.model}, &error))
        return cliFailure(
            kCommand,
            error ? error.message
                  : cliText("la succursale %1 n'a pas de modèle %2", "branch %1 has no model %2")
                        .arg(o.branch)
                        .arg(o.model));
    // A separate list of the row's values: the --set changes go into it and not into the table,
    // and a field that is not named keeps its stored value.
    QList<db::Value> values = model.currentRow().values;
    for (const auto& [name, text] : std::as_const(o.sets)) {
        // This index comes from the table's definition and also addresses values below, so it
        // relies on a row's values standing in field order.
        const int field = model.def().fieldIndex(name);
        if (field < 0)
            return cliUsageError(kCommand, cliText("Model.DB n'a pas de champ %1", "Model.DB has no field %1").arg(name));
        if (cannotBeTried(name))
            return cliUsageError(kCommand,
                                 cliText("%1 ne peut pas être essayé sur les jours de poinçons enregistrés : "
                                         "il nomme le modèle ou décide du groupement des poinçons en jours",
                                         "%1 cannot be tried on stored punch days: it names the "
                                         "model or decides how punches group into days")
                                     .arg(name));
        db::Value v;
        // The text is converted by the field's definition and the installation's date format, then
        // tested against the field by fitValue. Only a value that passed both replaces the stored
        // one.
        if (db::DbError e = core::readExchangeText(model.def(), field, text, dateFormat, &v))
            return cliUsageError(kCommand, e.message);
        if (db::DbError e = db::fitValue(model.def(), field, v))
            return cliUsageError(kCommand, e.message);
        values[field] = v;
    }

    // The edited row and the period must be set before run. Branch and model code are not passed
    // separately: the row carries them, unchanged because --set refuses Num_succ and Model.
    punch::Simulation simulation(database);
    simulation.setEditedModel(values);
    simulation.setPeriod(o.from, o.to);
    if (!simulation.run())
        return cliFailure(kCommand, simulation.lastError());

    if (o.json) {
        QJsonArray lines;
        for (const punch::SimulationLine& line : simulation.lines()) {
            QJsonArray changed;
            for (const punch::SimulationDay& day : line.changedDays) {
                // The explanations are asked for only in JSON mode; the text output gives the
                // figures of a changed day without the reasons.
                const auto [before, after] = simulation.explain(day, true);
                changed.append(QJsonObject{{"date", day.date.toString(Qt::ISODate)},
                                           {"before", figuresJson(day.before)},
                                           {"after", figuresJson(day.after)},
                                           {"whyBefore", before},
                                           {"whyAfter", after}});
            }
            lines.append(QJsonObject{{"employee", line.employee},
                                     {"name", line.name},
                                     {"before", figuresJson(line.before)},
                                     {"after", figuresJson(line.after)},
                                     {"changedDays", changed}});
        }
        const QJsonObject out{{"ok", true},
                              {"branch", o.branch},
                              {"model", o.model},
                              {"from", o.from.toString(Qt::ISODate)},
                              {"to", o.to.toString(Qt::ISODate)},
                              {"employees", lines},
                              {"totalBefore", figuresJson(simulation.totalBefore())},
                              {"totalAfter", figuresJson(simulation.totalAfter())},
                              {"changedDays", simulation.changedDays()}};
        cliPrintJson(out);
    } else {
        // The day count comes from the figures before the change. The space before the name is
        // added only when there is one, so an employee without a name reads "Employee 12, 5 days:
        // ...".
        for (const punch::SimulationLine& line : simulation.lines()) {
            cliOut() << cliText("Employé %1%2, %3 jours : %4\n", "Employee %1%2, %3 days: %4\n")
                            .arg(line.employee)
                            .arg(line.name.isEmpty() ? QString() : QStringLiteral(" ") + line.name)
                            .arg(line.before.days)
                            .arg(comparison(line.before, line.after));
            for (const punch::SimulationDay& day : line.changedDays)
                cliOut() << "  " << day.date.toString(Qt::ISODate) << ": "
                         << comparison(day.before, day.after) << "\n";
        }
        cliOut() << cliText("Total, %1 jours : %2\n%3 jours changent\n", "Total, %1 days: %2\n%3 days change\n")
                        .arg(simulation.totalBefore().days)
                        .arg(comparison(simulation.totalBefore(), simulation.totalAfter()))
                        .arg(simulation.changedDays());
    }
    cliOut().flush();
    // A comparison in which no day changes is a success too.
    return 0;
}
