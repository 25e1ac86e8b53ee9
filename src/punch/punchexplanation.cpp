#include "punchexplanation.h"

#include <cmath>

#include "db/dateformat.h"
#include "db/decimalrounding.h"
#include "ruletextfr.h"

namespace chronodex::punch {

namespace {

// Writes the explanation in one language: French unless English was asked for.
class Writer {
public:
    Writer(const calc::PunchDayEngine& engine, bool english) : m_trail(engine.trail()), m_english(english) {}

    QString tr(const char* fr, const char* en) const { return QString::fromUtf8(m_english ? en : fr); }
    QString sep() const { return m_english ? QStringLiteral(": ") : QStringLiteral(" : "); }
    QString time(double days) const { return db::DateFormat::formatTimeShort(days); }
    QString minutes(qint64 m) const { return QString::number(m) + QStringLiteral(" min"); }
    QString flag(bool on) const { return on ? tr("oui", "yes") : tr("non", "no"); }
    QString letter(const QString& mode) const {
        return mode.isEmpty() ? tr("(vide)", "(empty)")
                              : (m_english ? QStringLiteral("\"%1\"") : QStringLiteral("« %1 »")).arg(mode);
    }
    QString rule(const char* english) const {
        return english ? (m_english ? QString::fromUtf8(english) : ruleTextFr(english)) : QString();
    }

    // The trail's decision on one value; null when the engine did not record it.
    const calc::TrailEntry* find(calc::CalcValue value, int index = 0) const {
        for (const calc::TrailEntry& e : m_trail)
            if (e.value == value && e.index == index)
                return &e;
        return nullptr;
    }

    QString used(const char* fr, const char* en, const char* field, const QString& value) const {
        return tr(fr, en) + QStringLiteral(" (") + QLatin1String(field) + QLatin1Char(')') + sep() + value;
    }

    // "Début retenu : 08:07 — règle 1 : ..." for a decision the explained one builds on.
    QString step(const char* fr, const char* en, calc::CalcValue value, int index,
                 const QString& shown) const {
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
    qint64 m = qint64(std::llround(days * 1440.0)) % 1440;
    if (m > 720)
        m -= 1440;
    if (m <= -720)
        m += 1440;
    return m;
}

QString hoursMinutes(qint64 minutes) {
    const qint64 a = minutes < 0 ? -minutes : minutes;
    return QStringLiteral("%1%2:%3")
        .arg(minutes < 0 ? "-" : "")
        .arg(a / 60)
        .arg(a % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace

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

PunchExplanation explainPunchValue(const calc::PunchDayEngine& engine, const calc::PunchDayRecord& day,
                                   const calc::ModelRecord* model, const calc::CardRecord* card,
                                   PunchWhy what, int absence, bool english) {
    static const calc::ModelRecord kNoModel{};
    static const calc::CardRecord kNoCard{};
    const calc::ModelRecord& m = model ? *model : kNoModel;
    const calc::CardRecord& c = card ? *card : kNoCard;
    const Writer w(engine, english);
    const calc::PunchDayWorking& work = engine.working();
    const calc::PunchDayResults& res = engine.results();
    const int k = qBound(1, absence, 5);
    const std::array<double, 5> outs = {day.Out1, day.Out2, day.Out3, day.Out4, day.Out5};
    const std::array<double, 5> ins = {day.In1, day.In2, day.In3, day.In4, day.In5};
    PunchExplanation x;
    const auto decided = [&](calc::CalcValue value, int index) {
        const calc::TrailEntry* e = w.find(value, index);
        x.rule = e ? w.rule(e->rule) : QString();
    };
    if (!model)
        x.used << w.tr("Aucun modèle pour cette succursale et ce modèle : toutes les règles valent 0",
                       "No model for this branch and model code: every rule reads 0");

    switch (what) {
        case PunchWhy::RoundedStart:
            x.title = w.tr("Début arrondi", "Rounded start") + w.sep() + w.time(work.roundedStart);
            decided(calc::CalcValue::RoundedStart, 0);
            x.used << w.used("Deb jour", "Start punch", "Deb_jour", w.time(day.Deb_jour))
                   << w.used("Deb arrond.", "Start rounding", "Deb_arrond", w.letter(day.Deb_arrond))
                   << w.used("Tolérance début journée", "Start tolerance", "Thresh_deb",
                             w.minutes(m.Thresh_deb))
                   << w.used("Pénalité début journée", "Start penalty", "Au_deb", w.minutes(m.Au_deb))
                   << w.used("Payer seuil début", "Pay start tolerance", "CPs_deb", w.flag(m.CPs_deb))
                   << w.used("Tolérance personnalisée", "Custom tolerance", "Thresh_tot",
                             w.minutes(m.Thresh_tot))
                   << w.used("Pénalité personnalisée", "Custom penalty", "Au_tot", w.minutes(m.Au_tot))
                   << w.used("Début poinçoné", "Punched start", "CDeb_pcn", w.flag(m.CDeb_pcn))
                   << w.used("Min. avant", "Minutes before", "Min_av", w.minutes(day.Min_av))
                   << w.used("Payer min. avant", "Pay minutes before", "CRet_av", w.flag(m.CRet_av))
                   << w.used("Profil début", "Start profile", "CProfil_deb", w.flag(day.CProfil_deb))
                   << w.used("Hre début empl.", "Scheduled start", "Deb_emp", w.time(m.Deb_emp));
            x.steps << w.step("Début retenu", "Effective start", calc::CalcValue::EffectiveStart, 0,
                              w.time(work.effectiveStart))
                    << w.step("Décalage du début poinçonné", "Punched-start offset",
                              calc::CalcValue::PunchedStartOffset, 0, w.minutes(work.punchedStartOffset))
                    << w.step("Seuil du quart (q)", "Quarter threshold (q)",
                              calc::CalcValue::QuarterThreshold, 0,
                              w.minutes(w.find(calc::CalcValue::QuarterThreshold)
                                            ? qint64(w.find(calc::CalcValue::QuarterThreshold)->decided)
                                            : 15))
                    << w.step("Crédit avant le repère", "Start allowance", calc::CalcValue::StartAllowance, 0,
                              w.minutes(work.startAllowance));
            break;

        case PunchWhy::RoundedEnd:
            x.title = w.tr("Fin arrondie", "Rounded end") + w.sep() + w.time(work.roundedEnd);
            decided(calc::CalcValue::RoundedEnd, 0);
            x.used << w.used("Fin jour", "End punch", "Fin_jour", w.time(day.Fin_jour))
                   << w.used("Fin arrond.", "End rounding", "Fin_arrond", w.letter(day.Fin_arrond))
                   << w.used("Min. après", "Minutes after", "Min_ap", w.minutes(day.Min_ap))
                   << w.used("Payer min. après", "Pay minutes after", "CRet_ap", w.flag(m.CRet_ap))
                   << w.used("Tolérance fin avant", "End tolerance before", "Thresh_fin",
                             w.minutes(m.Thresh_fin))
                   << w.used("Tolérance fin après", "End tolerance after", "Thresh_fin2",
                             w.minutes(m.Thresh_fin2))
                   << w.used("Pénalité fin après", "End penalty after", "Au_fin2", w.minutes(m.Au_fin2))
                   << w.used("Profil fin", "End profile", "CProfil_fin", w.flag(day.CProfil_fin))
                   << w.used("Hre fin empl.", "Scheduled end", "Fin_emp", w.time(m.Fin_emp));
            x.steps << w.step("Fin retenue", "Effective end", calc::CalcValue::EffectiveEnd, 0,
                              w.time(work.effectiveEnd));
            break;

        case PunchWhy::AdjustedReturn: {
            const double out = outs[k - 1];
            const double in = ins[k - 1];
            x.title = w.tr("Retour compté %1", "Adjusted return %1").arg(k) + w.sep() +
                      w.time(work.adjustedReturn[k - 1]);
            decided(calc::CalcValue::AdjustedReturn, k);
            const qint64 length = calc::PunchDayEngine::MinutesDiffTime(in, out);
            const qint64 unpaid = signedMinutes(work.adjustedReturn[k - 1] - out);
            x.used << w.used("Sortie", "Out",
                             k == 1   ? "Out1"
                             : k == 2 ? "Out2"
                             : k == 3 ? "Out3"
                             : k == 4 ? "Out4"
                                      : "Out5",
                             w.time(out))
                   << w.used("Entrée", "In",
                             k == 1   ? "In1"
                             : k == 2 ? "In2"
                             : k == 3 ? "In3"
                             : k == 4 ? "In4"
                                      : "In5",
                             w.time(in))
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
            break;
        }

        case PunchWhy::EntryLateness:
            x.title = w.tr("Retard début", "Entry lateness") + w.sep() + w.minutes(res.entryLateness);
            decided(calc::CalcValue::EntryLateness, 0);
            x.used << w.tr("Minute du début arrondi", "Minute of the rounded start") + w.sep() +
                          QString::number(calc::PunchDayEngine::Minutes(work.roundedStart))
                   << w.used("Deb arrond.", "Start rounding", "Deb_arrond", w.letter(day.Deb_arrond))
                   << w.used("Calculer retard ent.", "Compute entry lateness", "CCal_ret_ent",
                             w.flag(m.CCal_ret_ent))
                   << w.used("Retard", "Lateness by hand", "Ret_ent_man", w.minutes(day.Ret_ent_man))
                   << w.used("Tolérance début journée", "Start tolerance", "Thresh_deb",
                             w.minutes(m.Thresh_deb))
                   << w.used("Tolérance personnalisée", "Custom tolerance", "Thresh_tot",
                             w.minutes(m.Thresh_tot));
            x.steps << w.step("Début arrondi", "Rounded start", calc::CalcValue::RoundedStart, 0,
                              w.time(work.roundedStart));
            break;

        case PunchWhy::BreakLateness: {
            const double out = outs[k - 1];
            x.title =
                w.tr("Retard %1", "Break lateness %1").arg(k) + w.sep() + w.minutes(res.breakLateness[k - 1]);
            decided(calc::CalcValue::BreakLateness, k);
            x.used << w.tr("Minutes non payées de l'absence", "Unpaid minutes of the absence") + w.sep() +
                          w.minutes(calc::PunchDayEngine::MinutesDiffTime(work.adjustedReturn[k - 1], out))
                   << w.used("Min pause,dîn 30", "Break / 30-minute lunch limit", "M3", w.minutes(m.M3))
                   << w.used("Min. dans pause", "Paid break minutes", "Min_pause", w.minutes(m.Min_pause))
                   << w.used("Min dîn. 30, dîner", "30-minute lunch / lunch limit", "M6", w.minutes(m.M6))
                   << w.used("Dîn. 30 minutes", "30-minute lunch", "CDin_30", w.flag(day.CDin_30))
                   << w.used("Dîner 30 payé", "30-minute lunch paid", "CDin_paye", w.flag(day.CDin_paye))
                   << w.used("Minutes dîner 30", "Short lunch", "Din30", w.minutes(m.Din30))
                   << w.used("Minutes dîner 60", "Hour lunch", "Din60", w.minutes(m.Din60))
                   << w.used("Tolérance dîner", "Lunch tolerance", "Thresh_dnr", w.minutes(m.Thresh_dnr));
            x.steps << w.tr("Sortie %1", "Out %1").arg(k) + w.sep() + w.time(out)
                    << w.step("Retour compté", "Adjusted return", calc::CalcValue::AdjustedReturn, k,
                              w.time(work.adjustedReturn[k - 1]));
            break;
        }

        case PunchWhy::WorkedHours: {
            x.title =
                w.tr("Hres travaillées", "Worked hours") + w.sep() + db::decimalString(res.workedHours, 2);
            decided(calc::CalcValue::WorkedHours, 0);
            // The day from the rounded start to the rounded end, less what each absence leaves
            // unpaid, plus the extra minutes: the same total as the engine's segments.
            const qint64 span = calc::PunchDayEngine::MinutesDiffTime(work.roundedEnd, work.roundedStart);
            qint64 total = span + day.Min_extra;
            x.used << w.tr("De %1 à %2", "From %1 to %2")
                              .arg(w.time(work.roundedStart), w.time(work.roundedEnd)) +
                          w.sep() + hoursMinutes(span);
            for (int a = 0; a < 5; ++a) {
                if (outs[a] == 0 && ins[a] == 0)
                    continue;
                const qint64 unpaid = signedMinutes(work.adjustedReturn[a] - outs[a]);
                total -= unpaid;
                x.used << w.tr("Absence %1 de %2 à %3 : non payé %4", "Absence %1 from %2 to %3: unpaid %4")
                              .arg(a + 1)
                              .arg(w.time(outs[a]), w.time(ins[a]), w.minutes(unpaid));
            }
            x.used << w.used("Min. extra", "Extra minutes", "Min_extra", w.minutes(day.Min_extra));
            total = ((total % 1440) + 1440) % 1440;
            x.used << w.tr("Total du jour", "Day total") + w.sep() + hoursMinutes(total) +
                          QStringLiteral(" = ") + db::decimalString(res.workedHours, 2) + w.tr(" h", " h");
            x.steps << w.step("Début arrondi", "Rounded start", calc::CalcValue::RoundedStart, 0,
                              w.time(work.roundedStart))
                    << w.step("Fin arrondie", "Rounded end", calc::CalcValue::RoundedEnd, 0,
                              w.time(work.roundedEnd));
            for (int a = 0; a < 5; ++a)
                if (outs[a] != 0 || ins[a] != 0)
                    x.steps << w.step("Retour compté %1", "Adjusted return %1",
                                      calc::CalcValue::AdjustedReturn, a + 1, w.time(work.adjustedReturn[a]))
                                   .arg(a + 1);
            break;
        }

        case PunchWhy::PremiumHours: {
            x.title =
                w.tr("Hres prime", "Premium hours") + w.sep() + db::decimalString(res.premiumHours, 2);
            decided(calc::CalcValue::PremiumHours, 0);
            const int weekday = day.Date_trav.isValid() ? day.Date_trav.dayOfWeek() % 7 : 0;
            const double starts[7] = {m.Dim_deb, m.Lun_deb, m.Mar_deb, m.Mer_deb,
                                      m.Jeu_deb, m.Ven_deb, m.Sam_deb};
            const double ends[7] = {m.Dim_fin, m.Lun_fin, m.Mar_fin, m.Mer_fin,
                                    m.Jeu_fin, m.Ven_fin, m.Sam_fin};
            const double premiums[7] = {m.Dim_prm, m.Lun_prm, m.Mar_prm, m.Mer_prm,
                                        m.Jeu_prm, m.Ven_prm, m.Sam_prm};
            x.used << w.used("Prime (carte)", "Premium (card)", "Cprime", w.flag(c.Cprime))
                   << w.tr("Plage de prime du jour", "Premium window of the day") + w.sep() +
                          w.time(starts[weekday]) + QStringLiteral(" – ") + w.time(ends[weekday])
                   << w.tr("Prime du jour", "Premium of the day") + w.sep() +
                          QString::number(premiums[weekday]);
            if (const calc::TrailEntry* e = w.find(calc::CalcValue::TimeBeforeWindow))
                x.steps << w.tr("Temps avant la plage", "Time before the window") + w.sep() +
                               hoursMinutes(signedMinutes(e->decided)) + QStringLiteral(" — ") +
                               w.rule(e->rule);
            if (const calc::TrailEntry* e = w.find(calc::CalcValue::TimeAfterWindow))
                x.steps << w.tr("Temps après la plage", "Time after the window") + w.sep() +
                               hoursMinutes(signedMinutes(e->decided)) + QStringLiteral(" — ") +
                               w.rule(e->rule);
            if (const calc::TrailEntry* e = w.find(calc::CalcValue::PremiumTime))
                x.steps << w.tr("Temps de prime", "Premium time") + w.sep() +
                               hoursMinutes(signedMinutes(e->decided)) + QStringLiteral(" — ") +
                               w.rule(e->rule);
            break;
        }
    }
    return x;
}

}  // namespace chronodex::punch
