#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "clicommand.h"
#include "clidata.h"
#include "core/tablecsv.h"
#include "db/table.h"
#include "db/valuefit.h"
#include "punch/simulation.h"

using namespace chronodex;

namespace {

constexpr const char* kCommand = "simulate";

struct SimulateOptions {
    bool json = false;
    bool help = false;
    int branch = -1;
    QString model;
    QList<std::pair<QString, QString>> sets;
    QDate from, to;
};

// The fields that name the model, or that decide how punches group into days: a preview of the
// stored days cannot try them.
bool cannotBeTried(const QString& field) {
    return field.compare(QLatin1String("Num_succ"), Qt::CaseInsensitive) == 0 ||
           field.compare(QLatin1String("Model"), Qt::CaseInsensitive) == 0 ||
           field.compare(QLatin1String("Hrs_nou"), Qt::CaseInsensitive) == 0 ||
           field.compare(QLatin1String("CFj_auto"), Qt::CaseInsensitive) == 0;
}

bool parse(const QStringList& args, SimulateOptions* o, int* status) {
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == "--json") {
            o->json = true;
            continue;
        }
        if (a == "--help") {
            o->help = true;
            continue;
        }
        if (a != "--branch" && a != "--model" && a != "--set" && a != "--from" && a != "--to") {
            *status = cliUsageError(kCommand, QStringLiteral("unknown argument %1").arg(a));
            return false;
        }
        if (i + 1 >= args.size()) {
            *status = cliUsageError(kCommand, QStringLiteral("%1 needs a value").arg(a));
            return false;
        }
        const QString value = args[++i];
        if (cliLooksLikeOption(value)) {
            *status = cliOptionLikeValue(kCommand, a, value);
            return false;
        }
        if (a == "--branch") {
            if (const QString wrong = cliNumberProblem(a, value, &o->branch); !wrong.isEmpty()) {
                *status = cliUsageError(kCommand, wrong);
                return false;
            }
        } else if (a == "--model") {
            o->model = value;
        } else if (a == "--set") {
            const qsizetype eq = value.indexOf(QLatin1Char('='));
            if (eq <= 0) {
                *status = cliUsageError(kCommand, QStringLiteral("--set '%1' is not FIELD=VALUE").arg(value));
                return false;
            }
            o->sets.append({value.left(eq).trimmed(), value.mid(eq + 1)});
        } else {
            const QDate date = QDate::fromString(value, Qt::ISODate);
            if (!date.isValid()) {
                *status =
                    cliUsageError(kCommand, QStringLiteral("%1 '%2' is not a date YYYY-MM-DD").arg(a, value));
                return false;
            }
            (a == "--from" ? o->from : o->to) = date;
        }
    }
    if (o->help)
        return true;
    QStringList missing;
    if (o->branch < 0)
        missing << "--branch";
    if (o->model.isEmpty())
        missing << "--model";
    if (!o->from.isValid())
        missing << "--from";
    if (!o->to.isValid())
        missing << "--to";
    if (!missing.isEmpty()) {
        *status = cliUsageError(kCommand, QStringLiteral("missing %1").arg(missing.join(", ")));
        return false;
    }
    if (o->to < o->from) {
        *status = cliUsageError(kCommand, QStringLiteral("--to comes before --from"));
        return false;
    }
    return true;
}

QJsonObject figuresJson(const punch::SimulationFigures& f) {
    return {{"days", f.days},
            {"workedHours", f.workedHours},
            {"premiumHours", f.premiumHours},
            {"latenessMinutes", f.latenessMinutes}};
}

QString hours(double h) {
    return QString::number(h, 'f', 2);
}

QString signedHours(double h) {
    return (h >= 0.005 ? QStringLiteral("+") : QString()) + QString::number(h, 'f', 2);
}

QString signedMinutes(int m) {
    return (m > 0 ? QStringLiteral("+") : QString()) + QString::number(m);
}

QString comparison(const punch::SimulationFigures& b, const punch::SimulationFigures& a) {
    return QStringLiteral("worked %1 -> %2 (%3), premium %4 -> %5 (%6), lateness %7 -> %8 min (%9)")
        .arg(hours(b.workedHours), hours(a.workedHours), signedHours(a.workedHours - b.workedHours),
             hours(b.premiumHours), hours(a.premiumHours), signedHours(a.premiumHours - b.premiumHours))
        .arg(b.latenessMinutes)
        .arg(a.latenessMinutes)
        .arg(signedMinutes(a.latenessMinutes - b.latenessMinutes));
}

}  // namespace

int runSimulateCommand(const QStringList& args) {
    SimulateOptions o;
    int status = 0;
    if (!parse(args, &o, &status))
        return status;
    if (o.help) {
        cliOut() << "Usage: chronodex-cli simulate --branch N --model CODE --set FIELD=VALUE [--set ...]\n"
                    "                              --from DATE --to DATE [--json]\n"
                    "Evaluates every punch day of the model in the period with the stored model and with\n"
                    "the fields given by --set changed, and prints the comparison per employee with the\n"
                    "days that change. Nothing is written. Values are written as in CSV files; dates are\n"
                    "YYYY-MM-DD.\n";
        return 0;
    }
    db::Database database;
    db::DateFormat dateFormat;
    if (!openInstallation(kCommand, database, &dateFormat))
        return 1;

    db::Table model(database, QStringLiteral("Model.DB"));
    if (db::DbError e = model.open())
        return cliFailure(kCommand, e.message);
    db::DbError error;
    if (!model.findKey({o.branch, o.model}, &error))
        return cliFailure(
            kCommand,
            error ? error.message : QStringLiteral("branch %1 has no model %2").arg(o.branch).arg(o.model));
    QList<db::Value> values = model.currentRow().values;
    for (const auto& [name, text] : std::as_const(o.sets)) {
        const int field = model.def().fieldIndex(name);
        if (field < 0)
            return cliUsageError(kCommand, QStringLiteral("Model.DB has no field %1").arg(name));
        if (cannotBeTried(name))
            return cliUsageError(kCommand,
                                 QStringLiteral("%1 cannot be tried on stored punch days: it names the "
                                                "model or decides how punches group into days")
                                     .arg(name));
        db::Value v;
        if (db::DbError e = core::readExchangeText(model.def(), field, text, dateFormat, &v))
            return cliUsageError(kCommand, e.message);
        if (db::DbError e = db::fitValue(model.def(), field, v))
            return cliUsageError(kCommand, e.message);
        values[field] = v;
    }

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
        const QJsonObject out{{"branch", o.branch},
                              {"model", o.model},
                              {"from", o.from.toString(Qt::ISODate)},
                              {"to", o.to.toString(Qt::ISODate)},
                              {"employees", lines},
                              {"totalBefore", figuresJson(simulation.totalBefore())},
                              {"totalAfter", figuresJson(simulation.totalAfter())},
                              {"changedDays", simulation.changedDays()}};
        cliOut() << QJsonDocument(out).toJson(QJsonDocument::Indented);
    } else {
        for (const punch::SimulationLine& line : simulation.lines()) {
            cliOut() << "Employee " << line.employee << (line.name.isEmpty() ? QString() : " " + line.name)
                     << ", " << line.before.days << " days: " << comparison(line.before, line.after) << "\n";
            for (const punch::SimulationDay& day : line.changedDays)
                cliOut() << "  " << day.date.toString(Qt::ISODate) << ": "
                         << comparison(day.before, day.after) << "\n";
        }
        cliOut() << "Total, " << simulation.totalBefore().days
                 << " days: " << comparison(simulation.totalBefore(), simulation.totalAfter()) << "\n"
                 << simulation.changedDays() << " days change\n";
    }
    cliOut().flush();
    return 0;
}
