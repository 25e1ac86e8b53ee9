/*
 * Evaluates one punch day given as JSON on standard input and shows the values with the rule that
 * decided each. The input is read up to a size limit, turned into a CalcInput by PunchDayJson, and
 * handed to a PunchDayEngine built for the variant it names. After evaluate() the engine holds the
 * working values, results, records and trail, which are printed either as a table or as JSON.
 * Nothing is written to a database here.
 */
#include <QFile>

#include "calc/punchdayengine.h"
#include "calc/punchdayjson.h"
#include "clicommand.h"
#include "clilanguage.h"
#include "cliparser.h"

using namespace chronodex::calc;

namespace {

const char* const kName = "calc";

void printHelp() {
    cliOut() << "Usage: chronodex-cli calc [--json]\n"
                "Evaluates one punch day and tells which rule decided each value.\n\n"
                "Reads one JSON object from standard input:\n"
                "  {\"variant\": \"conversion\" | \"authorisation\" | \"editing\",\n"
                "   \"day\": {...}, \"model\": {...}, \"card\": {...}}\n"
                "The keys inside day, model and card are the field names of punch.DB, Model.DB and\n"
                "Card.DB. Times are \"hh:mm\" or \"hh:mm:ss\" (absent: 00:00), dates \"YYYY-MM-DD\",\n"
                "Logical fields true or false, numbers as numbers. A missing model or card reads as\n"
                "zeros, false and 00:00.\n\n"
                "Options:\n"
                "  --json   print {\"working\": ..., \"results\": ..., \"trail\": [...]} as JSON; time\n"
                "           values are fractions of a day, premium_hours is null when the variant\n"
                "           leaves Hrs_prime as it is, the records are null when none is written\n"
                "  --help   show this text\n\n"
                "Exit status: 0 done, 2 bad option or bad input.\n";
}

// Pads the label to 24 characters, so "day total" with its 9 gets 15 blanks and the values line
// up. A longer label is not cut and would push its value to the right. Both texts go into one
// arg() call, so a percent sign in the label cannot be taken for a place marker.
QString row(const QString& label, const QString& value) {
    return QStringLiteral("  %1 %2\n").arg(label.leftJustified(24), value);
}

// The formatter is passed as a plain function because the same kind of array holds clock times in
// one row and durations in another.
QString joined(const std::array<double, 5>& values, QString (*format)(double)) {
    QStringList parts;
    for (double v : values)
        parts << format(v);
    return parts.join(QStringLiteral(", "));
}

QString minutesText(int minutes) {
    return QString::number(minutes) + QStringLiteral(" min");
}

// Needs an engine on which evaluate() has already run; the input serves only for the name of the
// variant. The labels are plain English and do not go through cliText.
void printTable(const PunchDayEngine& engine, const CalcInput& input) {
    const PunchDayWorking& w = engine.working();
    const PunchDayResults& r = engine.results();
    QTextStream& out = cliOut();
    out << "Punch day, " << PunchDayJson::variantName(input.variant) << "\n\nWorking values\n";
    out << row("effective start", calcTimeText(w.effectiveStart));
    out << row("punched-start offset", minutesText(w.punchedStartOffset));
    out << row("start allowance", minutesText(w.startAllowance));
    out << row("rounded start", calcTimeText(w.roundedStart));
    out << row("effective end", calcTimeText(w.effectiveEnd));
    out << row("rounded end", calcTimeText(w.roundedEnd));
    out << row("crosses midnight", w.crossesMidnight ? "yes" : "no");
    out << row("adjusted returns 1-5", joined(w.adjustedReturn, &calcTimeText));
    out << row("segments 1-5", joined(w.segment, &calcDurationText));
    out << row("last segment", calcDurationText(w.lastSegment));
    out << row("day total", calcDurationText(w.dayTotal));

    out << "\nResults\n";
    out << row("worked hours", QString::number(r.workedHours, 'f', 2));
    out << row("entry lateness", minutesText(r.entryLateness));
    // Joined without a unit on each number; the unit is added once at the end, as in "0, 5, 0, 0,
    // 12 min".
    QStringList late;
    for (int v : r.breakLateness)
        late << QString::number(v);
    out << row("break lateness 1-5", late.join(QStringLiteral(", ")) + QStringLiteral(" min"));
    out << row("late absences", QString::number(r.lateAbsences));
    out << row("premium time", calcDurationText(r.premiumTime));
    // A separate flag decides this, not the number, so that premium hours of 0.00 are not confused
    // with a variant that leaves the field alone.
    out << row("premium hours",
               r.hrsPrimeWritten ? QString::number(r.premiumHours, 'f', 2) : QStringLiteral("not written"));
    // An empty optional means that no record results from this day, which is printed as "none" and
    // not as a row of zeros.
    const std::optional<TardinessRecord> t = engine.tardinessRecord();
    out << row("tardiness record",
               t ? QStringLiteral("Min_retard %1, Num_retard %2, Ent_retard %3, Pcn_manque %4")
                       .arg(t->Min_retard)
                       .arg(t->Num_retard)
                       .arg(t->Ent_retard)
                       .arg(t->Pcn_manque)
                 : QStringLiteral("none"));
    const std::optional<DeptHoursRecord> h = engine.deptHoursRecord();
    out << row("department-hours record",
               h ? QStringLiteral("Num_dept %1, Num_hrs %2").arg(h->Num_dept).arg(h->Num_hrs, 0, 'f', 2)
                 : QStringLiteral("none"));

    out << "\nWhy\n";
    // Keeps the order of the engine's trail. The name is padded to 27 characters and the shown
    // value to 18, so the rule texts start in one column.
    for (const TrailEntry& e : engine.trail())
        out << QStringLiteral("  %1 %2 %3\n")
                   .arg(e.name().leftJustified(27), e.shown().leftJustified(18),
                        QString::fromUtf8(calcRuleText(e.rule).english));
}

}  // namespace

int runCalcCommand(const QStringList& args) {
    // The usage is printed by printHelp(), which --help reaches before the parser.
    if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"))) {
        // Help wins wherever it stands among the arguments, even next to an unknown option, and
        // nothing is read from standard input.
        printHelp();
        return 0;
    }
    CliParser parser(QString::fromLatin1(kName), QString());
    parser.addFlag(QStringLiteral("json"));
    if (const std::optional<int> status = parser.parse(args))
        return *status;
    const bool json = parser.isSet(QStringLiteral("json"));

    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return cliFailure(kName,
                          cliText("impossible de lire l'entrée standard", "cannot read standard input"));
    // One more byte than allowed tells a longer input without reading it all.
    QByteArray input;
    // A pipe may deliver its data in pieces, so reading goes on until nothing comes. Each read
    // asks for what is missing up to the limit plus one: with a limit of 100 and 60 bytes held, it
    // asks for 41. If all 41 come, the size is 101, the loop stops and the input is refused below;
    // exactly 100 bytes are accepted.
    while (input.size() <= PunchDayJson::kMaxInputBytes) {
        const QByteArray part = in.read(PunchDayJson::kMaxInputBytes + 1 - input.size());
        if (part.isEmpty())
            break;  // the end of the input, or an error told below
        input += part;
    }
    // An empty read ends the loop for an error as well as for the end of the input. Without this
    // test, input cut off by an error would be parsed as if it were whole.
    if (in.error() != QFileDevice::NoError)
        return cliFailure(kName,
                          cliText("impossible de lire l'entrée standard", "cannot read standard input"));
    if (input.size() > PunchDayJson::kMaxInputBytes)
        return cliUsageError(kName, QStringLiteral("l'entrée standard dépasse %1 octets : ce n'est pas un "
                                                   "jour de poinçons en JSON, rien n'est lu au-delà")
                                        .arg(PunchDayJson::kMaxInputBytes));
    QString error;
    // An empty result means that the input was refused, and the reason is then in error.
    const std::optional<CalcInput> day = PunchDayJson::readInput(input, &error);
    if (!day)
        return cliUsageError(kName, error);

    // The variant is fixed when the engine is built, so another variant needs another engine.
    PunchDayEngine engine(day->variant);
    // A model or card absent from the input is passed as a null pointer. The other pointers lead
    // into day, which must therefore outlive this call.
    engine.evaluate(day->day, day->model ? &*day->model : nullptr, day->card ? &*day->card : nullptr);
    if (json)
        cliOut() << PunchDayJson::toJsonText(engine);
    else
        printTable(engine, *day);
    return 0;
}
