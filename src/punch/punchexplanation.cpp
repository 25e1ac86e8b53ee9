/*
 * Turns one calculated value of a punch day into a readable explanation: a title with the value,
 * the rule that decided it, the inputs used and the steps it builds on. explainPunchValue gathers
 * the day, its model and card, and the engine's working, results and trail into a Context, then
 * hands it to the function for the requested value, which fills a PunchExplanation.
 * PunchExplanation::text lays that out as lines. The engine must already have evaluated the same
 * day with the same records, since values and rules come from its last evaluation while inputs
 * come from the arguments.
 */
#include "punchexplanation.h"

#include "calc/timevalue.h"
#include "db/dateformat.h"
#include "db/decimalrounding.h"

namespace chronodex::punch {

namespace {

// Writes the explanation in one language: French unless English was asked for.
class Writer {
public:
    // The trail is kept as a member list, so the pointers returned by find stay valid for as long
    // as the Writer lives.
    Writer(const calc::PunchDayEngine& engine, bool english) : m_trail(engine.trail()), m_english(english) {}

    // Both texts are literals with accents, read as UTF-8. The order is French first, then
    // English, here and in the helpers that take a pair.
    QString tr(const char* fr, const char* en) const { return QString::fromUtf8(m_english ? en : fr); }
    // French puts a space before the colon, English does not, which is why labels are joined with
    // sep() and not with a fixed string.
    QString sep() const { return m_english ? QStringLiteral(": ") : QStringLiteral(" : "); }
    QString time(double days) const { return db::DateFormat::formatTimeShort(days); }
    QString minutes(qint64 m) const { return QString::number(m) + QStringLiteral(" min"); }
    QString flag(bool on) const { return on ? tr("oui", "yes") : tr("non", "no"); }
    // An empty mode is spelled out as a word, because a pair of empty quotes would be easy to
    // overlook.
    QString letter(const QString& mode) const {
        return mode.isEmpty() ? tr("(vide)", "(empty)")
                              : (m_english ? QStringLiteral("\"%1\"") : QStringLiteral("« %1 »")).arg(mode);
    }
    QString rule(calc::CalcRule id) const {
        const calc::CalcRuleText& text = calc::calcRuleText(id);
        return QString::fromUtf8(m_english ? text.english : text.french);
    }

    // The trail's decision on one value; null when the engine did not record it.
    const calc::TrailEntry* find(calc::CalcValue value, int index = 0) const {
        // The first match wins. Index 0 is for values that exist once a day; AdjustedReturn and
        // BreakLateness are looked up with the absence number, 1 to 5, not with the array
        // position.
        for (const calc::TrailEntry& e : m_trail)
            if (e.value == value && e.index == index)
                return &e;
        // Null is an ordinary answer that callers must handle: decided gives an empty rule, step
        // drops the rule part, and the quarter threshold falls back to 15.
        return nullptr;
    }

    // Gives for example "Min. extra (Min_extra) : 5 min", the field name tying the label to the
    // record's column.
    QString used(const char* fr, const char* en, const char* field, const QString& value) const {
        return tr(fr, en) + QStringLiteral(" (") + QLatin1String(field) + QLatin1Char(')') + sep() + value;
    }

    // "Début retenu : 08:07 — règle 1 : ..." for a decision the explained one builds on.
    QString step(const char* fr, const char* en, calc::CalcValue value, int index,
                 const QString& shown) const {
        // The trail supplies the rule alone; the value printed is the one passed in `shown`, so
        // the caller has to pass the value that belongs to the same decision and index.
        const calc::TrailEntry* e = find(value, index);
        QString line = tr(fr, en) + sep() + shown;
        if (e)
            line += QStringLiteral(" — ") + rule(e->rule);
        return line;
    }

    bool english() const { return m_english; }

private:
    QList<calc::TrailEntry> m_trail;
    bool m_english;
};

// Minutes of a duration read on the clock, between -12 h and +12 h.
qint64 signedMinutes(double days) {
    using namespace calc::TimeValue;
    // The remainder keeps the sign of the dividend, so both corrections below are needed. An
    // absence from 23:50 to 00:10 gives -1420 minutes when the times carry no date; adding 1440
    // makes it 20.
    qint64 m = roundedMinutes(days) % kMinutesPerDay;
    // Exactly half a day stays +720 here.
    if (m > kMinutesPerDay / 2)
        m -= kMinutesPerDay;
    // Exactly -720 becomes +720, so the result runs from -719 to 720 and twelve hours has one
    // reading.
    if (m <= -kMinutesPerDay / 2)
        m += kMinutesPerDay;
    return m;
}

// Hours are not padded, minutes take two digits: 65 gives "1:05".
QString hoursMinutes(qint64 minutes) {
    // The sign is split off first. Dividing -90 directly would print "-1:-30", and -30 would lose
    // its sign in the hour part; with the absolute value they give "-1:30" and "-0:30".
    const qint64 a = minutes < 0 ? -minutes : minutes;
    return QStringLiteral("%1%2:%3")
        .arg(minutes < 0 ? "-" : "")
        .arg(a / 60)
        .arg(a % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace

// The title is the first line whatever else is filled in. An empty rule or list is left out
// together with its heading, so a value the engine recorded no rule for still reads well.
QString PunchExplanation::text(bool english) const {
    QStringList lines{title};
    if (!rule.isEmpty())
        lines << (english ? QStringLiteral("Rule: ") : QStringLiteral("Règle : ")) + rule;
    if (!used.isEmpty()) {
        lines << (english ? QStringLiteral("Values used:") : QStringLiteral("Valeurs utilisées :"));
        for (const QString& u : used)
            lines << QStringLiteral("  • ") + u;
    }
    if (!steps.isEmpty()) {
        lines << (english ? QStringLiteral("Built on:") : QStringLiteral("Calculé à partir de :"));
        for (const QString& s : steps)
            lines << QStringLiteral("  • ") + s;
    }
    return lines.join(QLatin1Char('\n'));
}

namespace {

// What every explanation reads: the evaluated day, its records and the language. A missing model
// or card reads as the engine reads it, a record of zeros.
struct Context {
    // The records, the writer and the engine's state are held by reference, so a Context must not
    // outlive the call that built it. The two arrays are copies that let the five absences be
    // reached by index.
    const Writer& w;
    const calc::PunchDayRecord& day;
    const calc::ModelRecord& m;
    const calc::CardRecord& c;
    const calc::PunchDayWorking& work;
    const calc::PunchDayResults& res;
    std::array<double, 5> outs;
    std::array<double, 5> ins;

    // The rule that decided the explained value; empty when the engine did not record it.
    QString decided(calc::CalcValue value, int index = 0) const {
        // Goes through the trail and not through the records, so the rule shown is the one the
        // engine applied, not one worked out again here.
        const calc::TrailEntry* e = w.find(value, index);
        return e ? w.rule(e->rule) : QString();
    }
};

// Column names in the same order as Context::outs and Context::ins; absence k uses position k - 1
// in all four.
const char* const kOutFields[5] = {"Out1", "Out2", "Out3", "Out4", "Out5"};
const char* const kInFields[5] = {"In1", "In2", "In3", "In4", "In5"};

// The value comes from the engine's working state and the rule from its trail. The settings are
// read from two places: the day holds its own rounding letter, minutes before and profile flag,
// the model holds the tolerances and penalties.
void explainRoundedStart(const Context& ctx, PunchExplanation* x) {
    const Writer& w = ctx.w;
    const calc::PunchDayRecord& day = ctx.day;
    const calc::ModelRecord& m = ctx.m;
    x->title = w.tr("Début arrondi", "Rounded start") + w.sep() + w.time(ctx.work.roundedStart);
    x->rule = ctx.decided(calc::CalcValue::RoundedStart);
    // The list is fixed and not filtered by the rule that decided, so an input that did not matter
    // for this day is listed as well. A rule that starts reading another field needs a row here to
    // be explained fully.
    x->used << w.used("Deb jour", "Start punch", "Deb_jour", w.time(day.Deb_jour))
            << w.used("Deb arrond.", "Start rounding", "Deb_arrond", w.letter(day.Deb_arrond))
            << w.used("Tolérance début journée", "Start tolerance", "Thresh_deb", w.minutes(m.Thresh_deb))
            << w.used("Pénalité début journée", "Start penalty", "Au_deb", w.minutes(m.Au_deb))
            << w.used("Payer seuil début", "Pay start tolerance", "CPs_deb", w.flag(m.CPs_deb))
            << w.used("Tolérance personnalisée", "Custom tolerance", "Thresh_tot", w.minutes(m.Thresh_tot))
            << w.used("Pénalité personnalisée", "Custom penalty", "Au_tot", w.minutes(m.Au_tot))
            << w.used("Début poinçoné", "Punched start", "CDeb_pcn", w.flag(m.CDeb_pcn))
            << w.used("Min. avant", "Minutes before", "Min_av", w.minutes(day.Min_av))
            << w.used("Payer min. avant", "Pay minutes before", "CRet_av", w.flag(m.CRet_av))
            << w.used("Profil début", "Start profile", "CProfil_deb", w.flag(day.CProfil_deb))
            << w.used("Hre début empl.", "Scheduled start", "Deb_emp", w.time(m.Deb_emp));
    // This threshold is taken from the trail entry itself, where `decided` is read as minutes;
    // addPremiumStep reads the same member as a fraction of a day. Its unit depends on the value
    // recorded.
    const calc::TrailEntry* quarter = w.find(calc::CalcValue::QuarterThreshold);
    // When no threshold was recorded, 15 minutes is shown without a rule.
    x->steps << w.step("Début retenu", "Effective start", calc::CalcValue::EffectiveStart, 0,
                       w.time(ctx.work.effectiveStart))
             << w.step("Décalage du début poinçonné", "Punched-start offset",
                       calc::CalcValue::PunchedStartOffset, 0, w.minutes(ctx.work.punchedStartOffset))
             << w.step("Seuil du quart (q)", "Quarter threshold (q)", calc::CalcValue::QuarterThreshold, 0,
                       w.minutes(quarter ? qint64(quarter->decided) : 15))
             << w.step("Crédit avant le repère", "Start allowance", calc::CalcValue::StartAllowance, 0,
                       w.minutes(ctx.work.startAllowance));
}

// Works as explainRoundedStart does, with the end's settings; the effective end is the one
// intermediate decision it lists.
void explainRoundedEnd(const Context& ctx, PunchExplanation* x) {
    const Writer& w = ctx.w;
    const calc::PunchDayRecord& day = ctx.day;
    const calc::ModelRecord& m = ctx.m;
    x->title = w.tr("Fin arrondie", "Rounded end") + w.sep() + w.time(ctx.work.roundedEnd);
    x->rule = ctx.decided(calc::CalcValue::RoundedEnd);
    x->used << w.used("Fin jour", "End punch", "Fin_jour", w.time(day.Fin_jour))
            << w.used("Fin arrond.", "End rounding", "Fin_arrond", w.letter(day.Fin_arrond))
            << w.used("Min. après", "Minutes after", "Min_ap", w.minutes(day.Min_ap))
            << w.used("Payer min. après", "Pay minutes after", "CRet_ap", w.flag(m.CRet_ap))
            << w.used("Tolérance fin avant", "End tolerance before", "Thresh_fin", w.minutes(m.Thresh_fin))
            << w.used("Tolérance fin après", "End tolerance after", "Thresh_fin2", w.minutes(m.Thresh_fin2))
            << w.used("Pénalité fin après", "End penalty after", "Au_fin2", w.minutes(m.Au_fin2))
            << w.used("Profil fin", "End profile", "CProfil_fin", w.flag(day.CProfil_fin))
            << w.used("Hre fin empl.", "Scheduled end", "Fin_emp", w.time(m.Fin_emp));
    x->steps << w.step("Fin retenue", "Effective end", calc::CalcValue::EffectiveEnd, 0,
                       w.time(ctx.work.effectiveEnd));
}

// `k` is the absence, 1 to 5.
void explainAdjustedReturn(const Context& ctx, int k, PunchExplanation* x) {
    // k must already lie within 1 to 5, which explainPunchValue ensures; the array accesses below
    // do not check it.
    const Writer& w = ctx.w;
    const calc::PunchDayRecord& day = ctx.day;
    const calc::ModelRecord& m = ctx.m;
    const double out = ctx.outs[k - 1];
    const double in = ctx.ins[k - 1];
    const double adjusted = ctx.work.adjustedReturn[k - 1];
    x->title = w.tr("Retour compté %1", "Adjusted return %1").arg(k) + w.sep() + w.time(adjusted);
    x->rule = ctx.decided(calc::CalcValue::AdjustedReturn, k);
    // The later time goes first. This is the absence as punched, whereas the next figure is the
    // part that is not paid.
    const qint64 length = calc::PunchDayEngine::MinutesDiffTime(in, out);
    // The unpaid part runs from the departure to the adjusted return. Out at 10:00, in at 10:20
    // and an adjusted return of 10:05 give a length of 20 minutes with 5 unpaid, so 15 are paid.
    // An adjusted return equal to the departure leaves nothing unpaid, and an earlier one gives a
    // negative figure.
    const qint64 unpaid = signedMinutes(adjusted - out);
    x->used << w.used("Sortie", "Out", kOutFields[k - 1], w.time(out))
            << w.used("Entrée", "In", kInFields[k - 1], w.time(in))
            << w.tr("Durée de l'absence", "Length of the absence") + w.sep() + w.minutes(length)
            << w.tr("Temps non payé", "Unpaid time") + w.sep() + w.minutes(unpaid)
            << w.used("Min. dans pause", "Paid break minutes", "Min_pause", w.minutes(m.Min_pause))
            << w.used("Tolérance pause", "Break tolerance", "Thresh_brk", w.minutes(m.Thresh_brk))
            << w.used("Pénalité pause", "Break penalty", "Au_brk", w.minutes(m.Au_brk))
            << w.used("Payer seuil pause", "Pay break tolerance", "CPs_brk", w.flag(m.CPs_brk))
            << w.used("Min pause,dîn 30", "Break / 30-minute lunch limit", "M3", w.minutes(m.M3))
            << w.used("Min dîn. 30, dîner", "30-minute lunch / lunch limit", "M6", w.minutes(m.M6))
            << w.used("Minutes dîner 30", "Short lunch", "Din30", w.minutes(m.Din30))
            << w.used("Minutes dîner 60", "Hour lunch", "Din60", w.minutes(m.Din60))
            << w.used("Tolérance dîner", "Lunch tolerance", "Thresh_dnr", w.minutes(m.Thresh_dnr))
            << w.used("Pénalité dîner", "Lunch penalty", "Au_dnr", w.minutes(m.Au_dnr))
            << w.used("Dîner poinçoné", "Punched lunch", "CDin_pcn", w.flag(m.CDin_pcn))
            << w.used("Dîn. 30 minutes", "30-minute lunch", "CDin_30", w.flag(day.CDin_30))
            << w.used("Dîner 30 payé", "30-minute lunch paid", "CDin_paye", w.flag(day.CDin_paye))
            << w.used("Hre Dîner payé", "Hour lunch paid", "CDin_paye2", w.flag(day.CDin_paye2));
}

// The lateness is read from the results, not from the working state. Because it is judged on the
// rounded start, that value is given as a step with its own rule, so a reader can follow the chain
// back to the punch.
void explainEntryLateness(const Context& ctx, PunchExplanation* x) {
    const Writer& w = ctx.w;
    const calc::PunchDayRecord& day = ctx.day;
    const calc::ModelRecord& m = ctx.m;
    x->title = w.tr("Retard début", "Entry lateness") + w.sep() + w.minutes(ctx.res.entryLateness);
    x->rule = ctx.decided(calc::CalcValue::EntryLateness);
    x->used << w.tr("Minute du début arrondi", "Minute of the rounded start") + w.sep() +
                   QString::number(calc::PunchDayEngine::Minutes(ctx.work.roundedStart))
            << w.used("Deb arrond.", "Start rounding", "Deb_arrond", w.letter(day.Deb_arrond))
            << w.used("Calculer retard ent.", "Compute entry lateness", "CCal_ret_ent",
                      w.flag(m.CCal_ret_ent))
            << w.used("Retard", "Lateness by hand", "Ret_ent_man", w.minutes(day.Ret_ent_man))
            << w.used("Tolérance début journée", "Start tolerance", "Thresh_deb", w.minutes(m.Thresh_deb))
            << w.used("Tolérance personnalisée", "Custom tolerance", "Thresh_tot", w.minutes(m.Thresh_tot));
    x->steps << w.step("Début arrondi", "Rounded start", calc::CalcValue::RoundedStart, 0,
                       w.time(ctx.work.roundedStart));
}

// `k` is the absence, 1 to 5.
void explainBreakLateness(const Context& ctx, int k, PunchExplanation* x) {
    const Writer& w = ctx.w;
    const calc::PunchDayRecord& day = ctx.day;
    const calc::ModelRecord& m = ctx.m;
    const double out = ctx.outs[k - 1];
    const double adjusted = ctx.work.adjustedReturn[k - 1];
    x->title =
        w.tr("Retard %1", "Break lateness %1").arg(k) + w.sep() + w.minutes(ctx.res.breakLateness[k - 1]);
    x->rule = ctx.decided(calc::CalcValue::BreakLateness, k);
    // Measured to the adjusted return and not to the punched one, so minutes already paid by the
    // break or lunch settings do not appear here as unpaid.
    x->used << w.tr("Minutes non payées de l'absence", "Unpaid minutes of the absence") + w.sep() +
                   w.minutes(calc::PunchDayEngine::MinutesDiffTime(adjusted, out))
            << w.used("Min pause,dîn 30", "Break / 30-minute lunch limit", "M3", w.minutes(m.M3))
            << w.used("Min. dans pause", "Paid break minutes", "Min_pause", w.minutes(m.Min_pause))
            << w.used("Min dîn. 30, dîner", "30-minute lunch / lunch limit", "M6", w.minutes(m.M6))
            << w.used("Dîn. 30 minutes", "30-minute lunch", "CDin_30", w.flag(day.CDin_30))
            << w.used("Dîner 30 payé", "30-minute lunch paid", "CDin_paye", w.flag(day.CDin_paye))
            << w.used("Minutes dîner 30", "Short lunch", "Din30", w.minutes(m.Din30))
            << w.used("Minutes dîner 60", "Hour lunch", "Din60", w.minutes(m.Din60))
            << w.used("Tolérance dîner", "Lunch tolerance", "Thresh_dnr", w.minutes(m.Thresh_dnr));
    // The departure is a raw punch with no decision behind it, so it is written as a plain line;
    // the adjusted return carries its rule.
    x->steps << w.tr("Sortie %1", "Out %1").arg(k) + w.sep() + w.time(out)
             << w.step("Retour compté", "Adjusted return", calc::CalcValue::AdjustedReturn, k,
                       w.time(adjusted));
}

// Shows the worked hours as a sum a reader can redo: the span, each absence's unpaid part, the
// extra minutes and the total, in that order.
void explainWorkedHours(const Context& ctx, PunchExplanation* x) {
    const Writer& w = ctx.w;
    const calc::PunchDayWorking& work = ctx.work;
    const std::array<double, 5>& outs = ctx.outs;
    const std::array<double, 5>& ins = ctx.ins;
    x->title = w.tr("Hres travaillées", "Worked hours") + w.sep() + db::decimalString(ctx.res.workedHours, 2);
    x->rule = ctx.decided(calc::CalcValue::WorkedHours);
    // The day from the rounded start to the rounded end, less what each absence leaves unpaid,
    // plus the extra minutes: the same total as the engine's segments.
    const qint64 span = calc::PunchDayEngine::MinutesDiffTime(work.roundedEnd, work.roundedStart);
    // From 8:00 to 16:30 is 510 minutes. With 5 extra minutes and one absence of 30 unpaid
    // minutes, the total goes 515, then 485, printed as 8:05.
    qint64 total = span + ctx.day.Min_extra;
    x->used << w.tr("De %1 à %2", "From %1 to %2").arg(w.time(work.roundedStart), w.time(work.roundedEnd)) +
                   w.sep() + hoursMinutes(span);
    for (int a = 0; a < 5; ++a) {
        // An absence is skipped when both times are zero, meaning nothing was punched. With one of
        // them set it still counts, so leaving at 0:00 and returning at 0:20 is kept.
        if (outs[a] == 0 && ins[a] == 0)
            continue;
        // Uses signedMinutes so that an absence across midnight still gives its short length. A
        // negative result raises the total when subtracted.
        const qint64 unpaid = signedMinutes(work.adjustedReturn[a] - outs[a]);
        total -= unpaid;
        // The first call fills %1 with the number; the second fills the three remaining markers in
        // one pass.
        x->used << w.tr("Absence %1 de %2 à %3 : non payé %4", "Absence %1 from %2 to %3: unpaid %4")
                       .arg(a + 1)
                       .arg(w.time(outs[a]), w.time(ins[a]), w.minutes(unpaid));
    }
    x->used << w.used("Min. extra", "Extra minutes", "Min_extra", w.minutes(ctx.day.Min_extra));
    total = calc::TimeValue::minuteOfDay(total);
    // The clock form comes from the sum made here, the decimal hours from the engine's results.
    // The two are computed separately, so a change to the engine's total must be matched in the
    // loop above or this line will contradict itself.
    x->used << w.tr("Total du jour", "Day total") + w.sep() + hoursMinutes(total) + QStringLiteral(" = ") +
                   db::decimalString(ctx.res.workedHours, 2) + w.tr(" h", " h");
    x->steps << w.step("Début arrondi", "Rounded start", calc::CalcValue::RoundedStart, 0,
                       w.time(work.roundedStart))
             << w.step("Fin arrondie", "Rounded end", calc::CalcValue::RoundedEnd, 0,
                       w.time(work.roundedEnd));
    // Same test as in the loop above, so the absences listed there are the ones that get a step.
    // The number is filled in after step has built the whole line, rule text included, so the rule
    // texts must hold no %1 of their own.
    for (int a = 0; a < 5; ++a)
        if (outs[a] != 0 || ins[a] != 0)
            x->steps << w.step("Retour compté %1", "Adjusted return %1", calc::CalcValue::AdjustedReturn,
                               a + 1, w.time(work.adjustedReturn[a]))
                            .arg(a + 1);
}

// "Temps avant la plage : 1:30 — règle 3.2 : ..." when the engine recorded the value.
void addPremiumStep(const Writer& w, calc::CalcValue value, const char* fr, const char* en,
                    PunchExplanation* x) {
    // Unlike Writer::step, nothing is written when the engine recorded no decision, and the value
    // itself comes from the trail. A recorded 0.0625 of a day is 90 minutes and prints as "1:30".
    if (const calc::TrailEntry* e = w.find(value))
        x->steps << w.tr(fr, en) + w.sep() + hoursMinutes(signedMinutes(e->decided)) + QStringLiteral(" — ") +
                        w.rule(e->rule);
}

void explainPremiumHours(const Context& ctx, PunchExplanation* x) {
    const Writer& w = ctx.w;
    const calc::ModelRecord& m = ctx.m;
    x->title = w.tr("Hres prime", "Premium hours") + w.sep() + db::decimalString(ctx.res.premiumHours, 2);
    x->rule = ctx.decided(calc::CalcValue::PremiumHours);
    // Qt counts Monday as 1 and Sunday as 7; the remainder turns Sunday into 0 and leaves
    // Wednesday at 3 and Saturday at 6. An invalid date reads the Sunday settings.
    const int weekday = ctx.day.Date_trav.isValid() ? ctx.day.Date_trav.dayOfWeek() % 7 : 0;  // Sunday first
    // The three arrays must keep the same order, Sunday to Saturday, as one index picks the start,
    // the end and the premium.
    const double starts[7] = {m.Dim_deb, m.Lun_deb, m.Mar_deb, m.Mer_deb, m.Jeu_deb, m.Ven_deb, m.Sam_deb};
    const double ends[7] = {m.Dim_fin, m.Lun_fin, m.Mar_fin, m.Mer_fin, m.Jeu_fin, m.Ven_fin, m.Sam_fin};
    const double premiums[7] = {m.Dim_prm, m.Lun_prm, m.Mar_prm, m.Mer_prm, m.Jeu_prm, m.Ven_prm, m.Sam_prm};
    // The premium flag is the one setting in these explanations that comes from the card; the
    // window and the premium come from the model.
    x->used << w.used("Prime (carte)", "Premium (card)", "Cprime", w.flag(ctx.c.Cprime))
            << w.tr("Plage de prime du jour", "Premium window of the day") + w.sep() +
                   w.time(starts[weekday]) + QStringLiteral(" – ") + w.time(ends[weekday])
            << w.tr("Prime du jour", "Premium of the day") + w.sep() + QString::number(premiums[weekday]);
    // The parts before and after the window come first, then the premium time. On a day where the
    // engine recorded none of them, the list of steps stays empty.
    addPremiumStep(w, calc::CalcValue::TimeBeforeWindow, "Temps avant la plage", "Time before the window", x);
    addPremiumStep(w, calc::CalcValue::TimeAfterWindow, "Temps après la plage", "Time after the window", x);
    addPremiumStep(w, calc::CalcValue::PremiumTime, "Temps de prime", "Premium time", x);
}

}  // namespace

// `model` and `card` may be null. `absence` matters for the adjusted return and the break
// lateness; the other values ignore it.
PunchExplanation explainPunchValue(const calc::PunchDayEngine& engine, const calc::PunchDayRecord& day,
                                   const calc::ModelRecord* model, const calc::CardRecord* card,
                                   PunchWhy what, int absence, bool english) {
    // Static, so the references placed in the Context stay valid, and value-initialised, so their
    // plain number and flag fields read 0 and false.
    static const calc::ModelRecord kNoModel{};
    static const calc::CardRecord kNoCard{};
    const Writer w(engine, english);
    // The values must follow the order of Context's members. The last two lists have the same
    // type, so swapping departures and returns would still compile and would turn the absences
    // around.
    const Context ctx{w,
                      day,
                      model ? *model : kNoModel,
                      card ? *card : kNoCard,
                      engine.working(),
                      engine.results(),
                      {day.Out1, day.Out2, day.Out3, day.Out4, day.Out5},
                      {day.In1, day.In2, day.In3, day.In4, day.In5}};
    // Clamps instead of refusing: 0 becomes 1 and 9 becomes 5, which keeps k - 1 within the
    // five-element arrays.
    const int k = qBound(1, absence, 5);
    PunchExplanation x;
    // Added before the switch so that it heads the list: the functions below append their rows
    // after it. A missing card gets no such note.
    if (!model)
        x.used << w.tr("Aucun modèle pour cette succursale et ce modèle : toutes les règles valent 0",
                       "No model for this branch and model code: every rule reads 0");
    // There is no default branch, so a new PunchWhy value without a case here would come back with
    // an empty title.
    switch (what) {
        case PunchWhy::RoundedStart:
            explainRoundedStart(ctx, &x);
            break;
        case PunchWhy::RoundedEnd:
            explainRoundedEnd(ctx, &x);
            break;
        case PunchWhy::AdjustedReturn:
            explainAdjustedReturn(ctx, k, &x);
            break;
        case PunchWhy::EntryLateness:
            explainEntryLateness(ctx, &x);
            break;
        case PunchWhy::BreakLateness:
            explainBreakLateness(ctx, k, &x);
            break;
        case PunchWhy::WorkedHours:
            explainWorkedHours(ctx, &x);
            break;
        case PunchWhy::PremiumHours:
            explainPremiumHours(ctx, &x);
            break;
    }
    return x;
}

}  // namespace chronodex::punch
