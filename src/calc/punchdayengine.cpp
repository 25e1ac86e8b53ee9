/*
 * Calculates one punch day: rounds its start and end, decides how much of each of five absences is
 * unpaid, and derives worked hours, lateness and premium time. setContext() points the engine at
 * the day, model and card; the start, end and absence steps then each fill their part of m_times,
 * and CalculateHrsTrav() combines them into m_results, so it has to run last. Times are computed
 * in milliseconds in m_times and mirrored as fractions of a day in m_working. Each step clears and
 * refills its own trail section with the rule that decided each value. The record builders at the
 * end turn the results into rows for the callers.
 */
#include "calc/punchdayengine.h"

namespace chronodex::calc {

using namespace TimeValue;

namespace {

// The engine points at these until a context is set and whenever a model or card is missing, so
// the rules can read m_day, m_model and m_card without null checks. They have static storage and
// outlive every engine call that reads them.
const PunchDayRecord kNoDay{};
const ModelRecord kNoModel{};
const CardRecord kNoCard{};

// The start and end rules compare the rounding letter without regard to case; 0 stands for an
// empty field or any character that is not a letter.
char foldedMode(const QString& mode) {
    // The empty test has to come first, because front() requires a non-empty string.
    if (mode.isEmpty())
        return 0;
    const char16_t c = mode.front().unicode();
    // The range is tested on the full 16-bit character before narrowing to char, so an accented or
    // other non-Latin character cannot be cut down to a valid mode letter.
    if (c >= u'a' && c <= u'z')
        return char(c - u'a' + 'A');
    if (c >= u'A' && c <= u'Z')
        return char(c);
    return 0;
}

// The entry lateness compares the letter exactly: a lower-case letter is "any other mode" there.
char16_t exactMode(const QString& mode) {
    return mode.isEmpty() ? u'\0' : mode.front().unicode();
}

}  // namespace

PunchDayEngine::PunchDayEngine(CalcVariant variant)
    : m_variant(variant), m_day(&kNoDay), m_model(&kNoModel), m_card(&kNoCard) {}

// Switching off also empties the trail, since add() merely ignores new entries while disabled and
// the last day's decisions would otherwise still be listed.
void PunchDayEngine::setTrailEnabled(bool enabled) {
    m_trail.setEnabled(enabled);
    if (!enabled)
        m_trail.clearAll();
}

// Keeps the addresses, not copies. The day, and the model and card when given, must stay alive and
// in place until the last calculation or record call that uses them; a change made to them is seen
// by the next step that runs. Only the Context section of the trail is cleared here, so the
// results and the other sections still describe the previous day until their steps run.
void PunchDayEngine::setContext(const PunchDayRecord& day, const ModelRecord* model, const CardRecord* card) {
    m_day = &day;
    m_model = model ? model : &kNoModel;
    m_card = card ? card : &kNoCard;
    m_trail.clear(CalcTrail::Context);
    if (!model)
        m_trail.add(CalcTrail::Context, CalcValue::Model, 0, 0,
                    "no model with the day's Num_succ and Modele: every rule reads 0, false and 00:00");
    if (!card)
        m_trail.add(CalcTrail::Context, CalcValue::Card, 0, 0,
                    "no card with the day's Num_succ and Num_emp: no premium, empty names");
}

// The first three steps do not read each other's results, so one can be run again alone after a
// field changes. CalculateHrsTrav() reads all three and must follow any of them, or totals,
// lateness and premium stay those of the earlier times.
void PunchDayEngine::evaluate() {
    CalculateDebJour();
    CalculateFinJour();
    CalculatePauseDiner();
    CalculateHrsTrav();
}

void PunchDayEngine::evaluate(const PunchDayRecord& day, const ModelRecord* model, const CardRecord* card) {
    setContext(day, model, card);
    evaluate();
}

// --- Time functions ----------------------------------------------------------------------------

int PunchDayEngine::Minutes(double t) {
    // This and the next five wrappers let callers work in fractions of a day while the arithmetic
    // runs in milliseconds: 0.34375 becomes 29,700,000 ms, which is 08:15.
    return minutes(fromDays(t));
}
int PunchDayEngine::Hours(double t) {
    return hours(fromDays(t));
}
int PunchDayEngine::MinutesInTime(double t) {
    return minutesInTime(fromDays(t));
}
double PunchDayEngine::DiffTime(double a, double b) {
    return toDays(diffTime(fromDays(a), fromDays(b)));
}
int PunchDayEngine::MinutesDiffTime(double a, double b) {
    return minutesDiffTime(fromDays(a), fromDays(b));
}
double PunchDayEngine::DecimalTime(double t) {
    return decimalTime(fromDays(t));
}

// --- Start of the day --------------------------------------------------------------------------

void PunchDayEngine::CalculateDebJour() {
    // Works in two stages. Rules 1 to 4 settle the effective start, the punched-start offset, the
    // quarter threshold and the allowance; the mode letter then picks one rounding method that
    // combines them. The step adds exactly five trail entries, the full capacity of the Start
    // section, so a sixth would be dropped without notice.
    const PunchDayRecord& day = *m_day;
    const ModelRecord& model = *m_model;
    m_trail.clear(CalcTrail::Start);
    const char mode = foldedMode(day.Deb_arrond);
    const Msecs debJour = fromDays(day.Deb_jour);
    const Msecs debEmp = fromDays(model.Deb_emp);
    // m is the minute as punched and s, below, the minute of the effective start. They differ only
    // when the scheduled start replaces the punch, and the rounding rules test sometimes one and
    // sometimes the other, so they are not interchangeable.
    const qint64 m = minutes(debJour);
    const qint64 tolerance = model.Thresh_deb;
    const char* rule;

    Msecs start = debJour;
    rule = "rule 1: the punched start Deb_jour";
    // The schedule can only move the start later: with Deb_emp 08:00 a punch at 07:52 counts from
    // 08:00, while 08:05 stays. Mode "N" is left out because it keeps the punch itself.
    if (mode != 'N' && day.CProfil_deb && debJour < debEmp) {
        start = debEmp;
        rule = "rule 1: CProfil_deb set and Deb_jour before Deb_emp: the scheduled start Deb_emp";
    }
    m_trail.add(CalcTrail::Start, CalcValue::EffectiveStart, 0, toDays(start), rule);
    const qint64 s = minutes(start);

    qint64 offset = 0;
    rule = "rule 2: CDeb_pcn not set: 0";
    if (model.CDeb_pcn) {
        // The offset is the minute's distance into its quarter, or a quarter more when that
        // distance is within the tolerance. With Thresh_deb 5, minute 22 gives 7, while minute 18
        // has remainder 3 and gives 18.
        const qint64 r = s % 15;
        offset = r > tolerance ? r : r + 15;
        rule = r > tolerance ? "rule 2: CDeb_pcn set, minute mod 15 above Thresh_deb: the remainder"
                             : "rule 2: CDeb_pcn set, minute mod 15 within Thresh_deb: the remainder + 15";
    }
    m_trail.add(CalcTrail::Start, CalcValue::PunchedStartOffset, 0, double(offset), rule);

    qint64 q = 15;
    rule = "rule 3: 15";
    if (mode == 'Q' && model.Thresh_tot > 0) {
        q = model.Thresh_tot;
        rule = "rule 3: mode \"Q\" with Thresh_tot above 0: Thresh_tot";
    }
    m_trail.add(CalcTrail::Start, CalcValue::QuarterThreshold, 0, double(q), rule);

    // The allowance is judged on the punched minute m, not on s, and writes its reason through the
    // rule pointer.
    const qint64 allowance = startAllowance(mode, m, q, &rule);
    m_trail.add(CalcTrail::Start, CalcValue::StartAllowance, 0, double(allowance), rule);

    // Filled by position, so the order here must match the fields of StartPoint; several
    // neighbours share a type and a swap would compile. The allowance is turned into milliseconds
    // on the way in because the rounding methods subtract it from a time.
    const StartPoint p{start, m, s, tolerance, q, offset, allowance * kMinute, model.CPs_deb, model.Au_deb};
    Msecs rounded = start;
    switch (mode) {
        case 'N':
            rounded = debJour;
            rule = "mode \"N\": the punched start as it is";
            break;
        case 'H':
            rounded = roundStartToHour(p, &rule);
            break;
        case 'D':
            rounded = roundStartToHalfHour(p, &rule);
            break;
        case 'Q':
            rounded = roundStartToQuarter(p, &rule);
            break;
        case 'P':
            rounded = roundStartByPeriods(p, &rule);
            break;
        default:
            rule = "Deb_arrond not \"D\", \"H\", \"Q\", \"N\" or \"P\": the effective start";
            break;
    }
    m_trail.add(CalcTrail::Start, CalcValue::RoundedStart, 0, toDays(rounded), rule);

    // Later steps read the millisecond copy in m_times; m_working holds the same values as
    // fractions of a day. Both are set together so that they describe the same run.
    m_times.effectiveStart = start;
    m_times.roundedStart = rounded;
    m_working.effectiveStart = toDays(start);
    m_working.punchedStartOffset = int(offset);
    m_working.startAllowance = int(allowance);
    m_working.roundedStart = toDays(rounded);
}

// The allowance of the start (rule 4) is Min_av; with CRet_av it goes no further back than the
// punch.
qint64 PunchDayEngine::startAllowance(char mode, qint64 m, qint64 q, const char** rule) const {
    const qint64 minAv = m_day->Min_av;
    // With CRet_av the allowance is the smaller of Min_av and the minutes left to the mark,
    // otherwise Min_av alone. For a punch at minute 52 and Min_av 10, the next hour minus the
    // allowance is minute 52 with CRet_av and minute 50 without.
    const auto cap = [&](qint64 x) { return m_model->CRet_av && minAv >= x ? x : minAv; };
    qint64 allowance = 0;
    switch (mode) {
        case 'Q':
            // With q at 15, minutes 0 to 14 and 31 to 44 get no allowance, 15 to 30 are measured
            // to mark 30, and 45 to 59 to the next hour. The late case is tested first because it
            // would also satisfy the "past 30" test.
            if (m >= q + 30) {
                allowance = cap(60 - m);
                *rule =
                    "rule 4, mode \"Q\": minute at or past q + 30: Min_av, at most the minutes to the hour "
                    "with CRet_av";
            } else if (m < q) {
                *rule = "rule 4, mode \"Q\": minute before q: 0";
            } else if (m > 30) {
                *rule = "rule 4, mode \"Q\": minute past 30: 0";
            } else {
                allowance = cap(30 - m);
                *rule =
                    "rule 4, mode \"Q\": minute from q to 30: Min_av, at most the minutes to mark 30 with "
                    "CRet_av";
            }
            break;
        case 'D':
            if (m < 30) {
                *rule = "rule 4, mode \"D\": minute before 30: 0";
            } else {
                allowance = cap(60 - m);
                *rule =
                    "rule 4, mode \"D\": minute 30 or later: Min_av, at most the minutes to the hour with "
                    "CRet_av";
            }
            break;
        case 'H':
            allowance = cap(60 - m);
            *rule = "rule 4, mode \"H\": Min_av, at most the minutes to the hour with CRet_av";
            break;
        case 'P':
            // Adding 14 before the division rounds up to the next quarter: minute 16 gives 30 - 16
            // = 14, and a minute already on a quarter, such as 30, gives 0.
            allowance = cap((m + 14) / 15 * 15 - m);
            *rule = "rule 4, mode \"P\": Min_av, at most the minutes to the next quarter with CRet_av";
            break;
        default:
            *rule = "rule 4: mode \"N\" or another letter: 0";
            break;
    }
    return allowance;
}

// Mode "H": to the hour.
TimeValue::Msecs PunchDayEngine::roundStartToHour(const StartPoint& p, const char** rule) const {
    // The tolerance is tested on the punched minute, the marks are set from the effective start.
    // With Thresh_deb 5, a start at 08:05 goes back to 08:00, while 08:06 goes to 09:00 less the
    // allowance.
    Msecs rounded = p.start;
    if (p.m > p.tolerance) {
        rounded = p.at(60) - p.credit;
        *rule = "mode \"H\", rule 1: minute above Thresh_deb: the next hour minus the allowance";
    } else {
        rounded = p.at(0);
        *rule = "mode \"H\", rule 2: minute within Thresh_deb: the hour";
    }
    return rounded;
}

// Mode "D": to the half hour.
TimeValue::Msecs PunchDayEngine::roundStartToHalfHour(const StartPoint& p, const char** rule) const {
    Msecs rounded = p.start;
    // CProfil_deb takes this branch whatever the minute, so the move to the next hour applies only
    // without it. Without it, with Thresh_deb 5 and an allowance of 10, 08:04 becomes 08:00, 08:20
    // stays and 08:40 becomes 09:00 - 10 = 08:50.
    if (m_day->CProfil_deb || p.s <= 30) {
        rounded = p.m > p.tolerance ? p.start : p.at(0);
        if (m_day->CProfil_deb)
            *rule = p.m > p.tolerance
                        ? "mode \"D\", rule 1: CProfil_deb set, minute above Thresh_deb: the "
                          "effective start"
                        : "mode \"D\", rule 1: CProfil_deb set, minute within Thresh_deb: the hour";
        else
            *rule = p.m > p.tolerance ? "mode \"D\", rule 2: minute at most 30 and above Thresh_deb: the "
                                        "effective start"
                                      : "mode \"D\", rule 2: minute within Thresh_deb: the hour";
    } else {
        rounded = p.at(60) - p.credit;
        *rule = "mode \"D\", rule 3: minute 31 or later: the next hour minus the allowance";
    }
    return rounded;
}

// Mode "Q": by quarters, with the quarter threshold.
TimeValue::Msecs PunchDayEngine::roundStartToQuarter(const StartPoint& p, const char** rule) const {
    // The tests run in order and each relies on the earlier ones having failed. With Thresh_deb 5,
    // q 15 and an unreplaced start, the hour splits at minutes 5, 15, 35 and 45: tolerance, late
    // start, move to mark 30, late after the half hour, next hour.
    Msecs rounded = p.start;
    if (p.m <= p.tolerance) {
        rounded = p.payTolerance ? p.at(0) : p.start;
        *rule = p.payTolerance ? "mode \"Q\", rule 1: minute within Thresh_deb, CPs_deb set: the hour"
                               : "mode \"Q\", rule 1: minute within Thresh_deb: the effective start";
    } else if (p.tolerance < p.s && p.s < p.q) {
        // The start is rebuilt from the hour mark, not from itself. At 08:07 with CDeb_pcn set and
        // Thresh_deb 5 the offset is 7, so Au_deb 3 gives 08:10; with CDeb_pcn clear the offset is
        // 0 and the same start gives 08:03.
        rounded = p.at(p.offset + p.penalty);
        *rule = "mode \"Q\", rule 2: past Thresh_deb, before q: mark punched-start offset + Au_deb";
    } else if (p.q <= p.s && p.s <= p.tolerance + 30) {
        // Up to minute 30 the start moves forward to the half hour. From 31 to Thresh_deb + 30 it
        // would move back, which pays the late minutes, so that needs CPs_deb.
        const bool toMark = p.s <= 30 || p.payTolerance;
        rounded = toMark ? p.at(30) - p.credit : p.start;
        *rule = toMark ? "mode \"Q\", rule 3: from q to Thresh_deb + 30: mark 30 minus the allowance"
                       : "mode \"Q\", rule 3: from q to Thresh_deb + 30, past 30 without CPs_deb: the "
                         "effective start";
    } else if (p.tolerance + 30 < p.s && p.s < p.q + 30) {
        // The same calculation as rule 2, counted from mark 30. The offset is taken within the
        // quarter, so with CDeb_pcn set and Thresh_deb 5, 08:38 has offset 8 and Au_deb 3 gives
        // 08:41.
        rounded = p.at(30 + p.offset + p.penalty);
        *rule =
            "mode \"Q\", rule 4: past Thresh_deb + 30, before q + 30: mark 30 + punched-start offset "
            "+ Au_deb";
    } else if (p.s < p.q + 30) {
        // Reached when the schedule replaced the punch: the punched minute is past the tolerance
        // while the effective minute is within it. Punched at 07:52 with Deb_emp 08:00, CDeb_pcn
        // set and Thresh_deb 5, m is 52 and s is 0; the offset is 0 + 15, so 15 - 15 adds nothing
        // and 08:00 stands.
        rounded = p.start + (15 - p.offset) * kMinute;
        *rule =
            "mode \"Q\", rule 5: before q + 30: the effective start + 15 minus the punched-start "
            "offset";
    } else {
        rounded = p.at(60) - p.credit;
        *rule = "mode \"Q\", rule 6: at or past q + 30: the next hour minus the allowance";
    }
    return rounded;
}

// Mode "P": by the periods Thresh_tot to Au_tot of each quarter.
TimeValue::Msecs PunchDayEngine::roundStartByPeriods(const StartPoint& p, const char** rule) const {
    // The same pattern repeats for each quarter: just after a mark the tolerance decides, then the
    // start stays until low, then it moves to the next mark until high. With Thresh_deb 3,
    // Thresh_tot 5 and Au_tot 15, minute 4 stays, minute 8 goes to mark 15 less the allowance,
    // minute 19 stays and minute 22 goes to mark 30 less the allowance.
    Msecs rounded = p.start;
    const qint64 low = m_model->Thresh_tot;
    const qint64 high = m_model->Au_tot;
    if (p.m <= p.tolerance) {
        rounded = p.payTolerance ? p.at(0) : p.start;
        *rule = p.payTolerance ? "mode \"P\", rule 1: minute within Thresh_deb, CPs_deb set: the hour"
                               : "mode \"P\", rule 1: minute within Thresh_deb: the effective start";
    } else if (p.m < low) {
        *rule = "mode \"P\", rule 2: minute before Thresh_tot: the effective start";
    } else if (low <= p.s && p.s < high) {
        rounded = p.at(15) - p.credit;
        *rule = "mode \"P\", rule 3: from Thresh_tot to Au_tot: mark 15 minus the allowance";
    } else if (p.m <= p.tolerance + 15) {
        // The test has no lower bound of its own and depends on the earlier branches having taken
        // the minutes before it; moved up, it would swallow rules 2 and 3. The tests for marks 30
        // and 45 are built the same way.
        rounded = p.payTolerance ? p.at(15) : p.start;
        *rule = p.payTolerance ? "mode \"P\", rule 4: within Thresh_deb of mark 15, CPs_deb set: mark 15"
                               : "mode \"P\", rule 4: within Thresh_deb of mark 15: the effective start";
    } else if (15 <= p.s && p.s < low + 15) {
        *rule = "mode \"P\", rule 5: before mark 15 + Thresh_tot: the effective start";
    } else if (low + 15 <= p.s && p.s < high + 15) {
        rounded = p.at(30) - p.credit;
        *rule = "mode \"P\", rule 6: from 15 + Thresh_tot to 15 + Au_tot: mark 30 minus the allowance";
    } else if (p.m <= p.tolerance + 30) {
        rounded = p.payTolerance ? p.at(30) : p.start;
        *rule = p.payTolerance ? "mode \"P\", rule 7: within Thresh_deb of mark 30, CPs_deb set: mark 30"
                               : "mode \"P\", rule 7: within Thresh_deb of mark 30: the effective start";
    } else if (30 <= p.s && p.s < low + 30) {
        *rule = "mode \"P\", rule 8: before mark 30 + Thresh_tot: the effective start";
    } else if (low + 30 <= p.s && p.s < high + 30) {
        rounded = p.at(45) - p.credit;
        *rule = "mode \"P\", rule 9: from 30 + Thresh_tot to 30 + Au_tot: mark 45 minus the allowance";
    } else if (p.m <= p.tolerance + 45) {
        rounded = p.payTolerance ? p.at(45) : p.start;
        *rule = p.payTolerance ? "mode \"P\", rule 10: within Thresh_deb of mark 45, CPs_deb set: mark 45"
                               : "mode \"P\", rule 10: within Thresh_deb of mark 45: the effective start";
    } else if (p.s < low + 45) {
        *rule = "mode \"P\", rule 11: before mark 45 + Thresh_tot: the effective start";
    } else if (p.s < high + 45) {
        // No tolerance follows this mark here: minutes just after the next hour belong to that
        // hour and meet rule 1.
        rounded = p.at(60) - p.credit;
        *rule =
            "mode \"P\", rule 12: from 45 + Thresh_tot to 45 + Au_tot: the next hour minus the "
            "allowance";
    } else {
        *rule = "mode \"P\", rule 13: past 45 + Au_tot: the effective start";
    }
    return rounded;
}

// --- End of the day ----------------------------------------------------------------------------

void PunchDayEngine::CalculateFinJour() {
    // First settles the effective end, then finds the step of the hour it lies in and moves it to
    // a mark of that step, and last decides whether the day runs past midnight. It reads the
    // punched start from the day and not the rounded one, so it does not depend on
    // CalculateDebJour().
    const PunchDayRecord& day = *m_day;
    const ModelRecord& model = *m_model;
    m_trail.clear(CalcTrail::End);
    const char mode = foldedMode(day.Fin_arrond);
    const Msecs finJour = fromDays(day.Fin_jour);
    const Msecs finEmp = fromDays(model.Fin_emp);
    const char* rule;

    Msecs end = finJour;
    rule = "rule 1: the punched end Fin_jour";
    // Mirrors the start: the schedule can only move the end earlier. Mode "N" is not excluded
    // here, so its effective end may be Fin_emp while its rounded end is still the punch.
    if (day.CProfil_fin && finJour >= finEmp) {
        end = finEmp;
        rule = "rule 1: CProfil_fin set and Fin_jour not before Fin_emp: the scheduled end Fin_emp";
    }
    m_trail.add(CalcTrail::End, CalcValue::EffectiveEnd, 0, toDays(end), rule);

    const qint64 e = minutes(end);
    // Modes without a step of their own get 60, which has no effect for "N". An unknown letter or
    // an empty field is thus rounded by the hour when Min_ap is 0, but keeps its end when Min_ap
    // is set.
    const qint64 step = mode == 'Q' ? 15 : mode == 'D' ? 30 : 60;
    // k counts the steps from the hour, lower is the mark before the end and r the minutes past
    // it. At minute 52 with step 15, k is 3, lower 45 and r 7.
    const qint64 k = e / step;
    const qint64 lower = k * step;
    const qint64 r = e - lower;
    // Rounding 23:xx up to the next hour gives 00:00 of this day, so that the day crosses midnight.
    const bool upToMidnight = hours(end) == 23 && lower + step == 60;
    const Msecs up = upToMidnight ? Msecs(0) : mark(end, lower + step);
    const qint64 minAp = day.Min_ap;

    Msecs rounded = end;
    if (mode == 'N') {
        rounded = finJour;
        rule = "mode \"N\": the punched end as it is";
    } else if (minAp != 0 && (mode == 'Q' || mode == 'D' || mode == 'H')) {
        // With step 15, Min_ap 5 and Thresh_fin 3, an end at 17:13 goes to 17:15 and one at 17:10
        // falls back to 17:05. An end at 17:03 stays with CRet_ap and is otherwise raised to
        // 17:05.
        if (r > minAp && r >= step - model.Thresh_fin) {
            rounded = up;
            rule = upToMidnight
                       ? "Min_ap set, rule 1: past Min_ap and within Thresh_fin of the next mark: 00:00"
                       : "Min_ap set, rule 1: past Min_ap and within Thresh_fin of the next mark: that mark";
        } else if (r > minAp) {
            rounded = mark(end, lower + minAp);
            rule = "Min_ap set, rule 2: past Min_ap: the mark + Min_ap";
        } else if (model.CRet_ap) {
            rule = "Min_ap set, rule 3: within Min_ap, CRet_ap set: the effective end";
        } else {
            rounded = mark(end, lower + minAp);
            rule = "Min_ap set, rule 4: within Min_ap: the mark + Min_ap";
        }
    } else if (minAp != 0) {
        // A letter the end rules do not know keeps the end as punched; 00:00 here would pay the
        // day up to midnight.
        rule = "Min_ap set, Fin_arrond not \"D\", \"H\", \"Q\" or \"N\": the effective end";
    } else if (r < model.Thresh_fin2) {
        // The lower mark is tried before the upper one, so it wins if Thresh_fin2 and Thresh_fin
        // are large enough to overlap.
        rounded = mark(end, lower);
        rule = "Min_ap 0, rule 1: less than Thresh_fin2 past the mark: the mark";
    } else if (r >= step - model.Thresh_fin) {
        rounded = up;
        rule = upToMidnight ? "Min_ap 0, rule 2: within Thresh_fin of the next mark: 00:00"
                            : "Min_ap 0, rule 2: within Thresh_fin of the next mark: that mark";
    } else if (k % 2 == 1) {
        // Only even steps can take Au_fin2. With step 15 the odd ones are minutes 15 to 29 and 45
        // to 59, with step 30 the second half hour; with step 60 k is 0, so this case does not
        // arise.
        rule = "Min_ap 0, rule 3: in an odd step of the hour: the effective end";
    } else if (model.Au_fin2 <= 0) {
        rule = "Min_ap 0, rule 4: Au_fin2 not above 0: the effective end";
    } else {
        // With step 15, both thresholds 3 and Au_fin2 5, an end at 17:08 becomes 17:05.
        rounded = mark(end, lower + model.Au_fin2);
        rule = "Min_ap 0, rule 5: the mark + Au_fin2";
    }
    m_trail.add(CalcTrail::End, CalcValue::RoundedEnd, 0, toDays(rounded), rule);

    // A start at 15:00 and an end rounded from 23:58 to 00:00 count as crossing, which later adds
    // 24 hours to the last segment. Without the empty test a day still lacking its end punch would
    // read as ending at midnight. Equal times do not cross.
    const bool crosses = !isEmpty(finJour) && fromDays(day.Deb_jour) > rounded;
    rule = isEmpty(finJour) ? "Fin_jour empty: no"
           : crosses        ? "Deb_jour later than the rounded end: yes"
                            : "Deb_jour not later than the rounded end: no";
    m_trail.add(CalcTrail::End, CalcValue::CrossesMidnight, 0, crosses ? 1 : 0, rule);

    m_times.effectiveEnd = end;
    m_times.roundedEnd = rounded;
    m_times.crossesMidnight = crosses;
    m_working.effectiveEnd = toDays(end);
    m_working.roundedEnd = toDays(rounded);
    m_working.crossesMidnight = crosses;
}

// --- Absences ----------------------------------------------------------------------------------

std::array<TimeValue::Msecs, 5> PunchDayEngine::outs() const {
    // The order here must match that of ins(), because an absence is the departure and the return
    // at the same index.
    const PunchDayRecord& d = *m_day;
    return {fromDays(d.Out1), fromDays(d.Out2), fromDays(d.Out3), fromDays(d.Out4), fromDays(d.Out5)};
}

std::array<TimeValue::Msecs, 5> PunchDayEngine::ins() const {
    const PunchDayRecord& d = *m_day;
    return {fromDays(d.In1), fromDays(d.In2), fromDays(d.In3), fromDays(d.In4), fromDays(d.In5)};
}

// Returns the moment from which work counts again: the departure plus the unpaid minutes. The paid
// part of an absence therefore lands in the next work segment, and lateness() can recover the
// unpaid minutes as the returned time less the departure. Rules are tried from short to long
// absences and the first match decides, so their order is part of the rules.
TimeValue::Msecs PunchDayEngine::adjustReturn(Msecs out, Msecs in, const char** rule) const {
    const PunchDayRecord& day = *m_day;
    const ModelRecord& model = *m_model;
    // The authorisation pass works with lunches of 30 and 60 minutes whatever the model says.
    const bool fixedLunches = m_variant == CalcVariant::Authorisation;
    const qint64 d = minutesDiffTime(in, out);
    const qint64 l30 = fixedLunches ? 30 : model.Din30;
    const qint64 l60 = fixedLunches ? 60 : model.Din60;
    // u30 and u60 are the unpaid part of each lunch, k30 the paid part of the short one. With a
    // length of 30, CDin_paye gives u30 0 and k30 30; without it the two values change places.
    const qint64 u30 = day.CDin_paye ? 0 : l30;
    const qint64 u60 = day.CDin_paye2 ? 0 : l60;
    const qint64 k30 = day.CDin_paye ? l30 : 0;
    const qint64 pause = model.Min_pause;
    const qint64 tBrk = model.Thresh_brk;
    const qint64 aBrk = model.Au_brk;
    const qint64 tDnr = model.Thresh_dnr;
    const qint64 aDnr = model.Au_dnr;
    const qint64 hourLunchFrom = (fixedLunches ? 35 : l30) + tDnr;
    const auto unpaid = [&](qint64 u) { return out + u * kMinute; };

    // A Min_pause of 0 switches off the lunch rules as well as the break rules, because this test
    // comes before both.
    if (pause == 0) {
        *rule = "rule 1: Min_pause 0: the punched return, no absence is adjusted";
        return in;
    }
    // An empty pair ends here too when Min_pause is above 0: its length is 0, so the departure
    // 00:00 comes back and nothing is unpaid.
    if (d <= pause + tBrk) {
        *rule = "rule 2: within Min_pause + Thresh_brk: paid in full, work counts from the departure";
        return out;
    }
    // Up to M3 an absence is a break. From M3 to M6 it is still a break unless CDin_30 marks the
    // day as having a 30-minute lunch, which passes it on to rules 4 and 5.
    if (d < model.M3 || (d <= model.M6 && !day.CDin_30)) {
        if (tBrk > 0 && aBrk > 0 && model.CPs_brk) {
            *rule = "rule 3.1: break, tolerance paid: unpaid the minutes past Min_pause + Thresh_brk";
            // With Min_pause 15 and Thresh_brk 3, a break of 20 minutes costs 20 - 3 - 15 = 2.
            // Au_brk only selects this rule and is not added.
            return unpaid(d - tBrk - pause);
        }
        if (aBrk == 0 && (tBrk == 0 || (tBrk > 0 && !model.CPs_brk))) {
            *rule = "rule 3.2: break without penalty: unpaid the minutes past Min_pause";
            // The tolerance is not paid here, so once it is exceeded it is charged as well: 20
            // minutes with Min_pause 15 cost 5, so a departure at 10:00 resumes at 10:05.
            return unpaid(d - pause);
        }
        if (aBrk == 0 && tBrk > 0 && model.CPs_brk) {
            // A tolerance that is paid with no penalty must still cost the overrun past it, as for
            // the 30-minute lunch; otherwise any break up to M3 would be paid in full.
            *rule =
                "rule 3.1: break, tolerance paid, no penalty: unpaid the minutes past Min_pause + Thresh_brk";
            return unpaid(d - tBrk - pause);
        }
        *rule = "rule 3.3: break past the tolerance: unpaid Au_brk";
        // A flat charge, whatever the length of the break within this range.
        return unpaid(aBrk);
    }
    if (day.CDin_30 && model.M3 <= d && d <= l30 + tDnr) {
        *rule = day.CDin_paye
                    ? "rule 4: 30-minute lunch, CDin_paye set: unpaid 0"
                    : "rule 4: 30-minute lunch: unpaid the short lunch length (Din30; 30 when authorising)";
        // A lunch shorter than its set length still costs that length. Out at 12:00 and back at
        // 12:27 with Din30 30 resumes at 12:30, later than the punched return.
        return unpaid(u30);
    }
    if (day.CDin_30 && l30 + tDnr < d && d <= model.M6) {
        if (tDnr > 0 && aDnr == 0 && model.CPs_dnr) {
            *rule =
                "rule 5.1: 30-minute lunch overrun, tolerance paid: unpaid the minutes past Thresh_dnr, "
                "less the lunch when CDin_paye";
            // For 36 minutes with Thresh_dnr 3 the unpaid time is 33, or 3 when CDin_paye pays the
            // 30-minute lunch.
            return unpaid(d - tDnr - k30);
        }
        if (aDnr == 0 && (tDnr == 0 || (tDnr > 0 && !model.CPs_dnr))) {
            *rule =
                "rule 5.2: 30-minute lunch overrun without penalty: unpaid all, less the lunch when "
                "CDin_paye";
            return unpaid(d - k30);
        }
        *rule = "rule 5.3: 30-minute lunch overrun: unpaid Au_dnr";
        // Au_dnr is the whole unpaid time here, whereas rules 8 and 9 add it to the unpaid lunch.
        return unpaid(aDnr);
    }
    if (hourLunchFrom <= d && d <= l60 + tDnr) {
        *rule = day.CDin_paye2 ? "rule 6: hour lunch, CDin_paye2 set: unpaid 0"
                               : "rule 6: hour lunch: unpaid the lunch length (Din60; 60 when authorising)";
        return unpaid(u60);
    }
    if (model.CDin_pcn) {
        *rule = day.CDin_paye2
                    ? "rule 7: CDin_pcn set, CDin_paye2 set: the punched return less the paid hour lunch"
                    : "rule 7: CDin_pcn set: the punched return, the absence is unpaid as punched";
        // This test stands before rules 8 and 9, so their penalties apply only with CDin_pcn
        // clear. Moving the return back by the lunch length pays for it: 75 minutes with a
        // 60-minute lunch leave 15 unpaid.
        return day.CDin_paye2 ? in - l60 * kMinute : in;
    }
    // With a 60-minute unpaid lunch, Thresh_dnr 5 and Au_dnr 10, absences of 66 to 80 minutes cost
    // 70 and, by the next rule, those of 81 to 96 cost 85. From 97 minutes on the absence is
    // unpaid as punched.
    if (l60 + tDnr + 1 <= d && d <= l60 + tDnr + 15) {
        *rule = "rule 8: hour lunch overrun up to 15 minutes: unpaid the lunch + Au_dnr";
        return unpaid(u60 + aDnr);
    }
    if (l60 + tDnr + 16 <= d && d <= l60 + tDnr + 31) {
        *rule = "rule 9: hour lunch overrun of 16 to 31 minutes: unpaid the lunch + 15 + Au_dnr";
        return unpaid(u60 + 15 + aDnr);
    }
    *rule = "rule 10: no rule fits: the punched return, the whole absence is unpaid";
    return in;
}

double PunchDayEngine::CalculateInOut(double out, double in) const {
    // Applies the absence rules to a single pair and discards the reason. It leaves the trail and
    // the stored times untouched, but still depends on the current day, model and variant.
    const char* rule = nullptr;
    return toDays(adjustReturn(fromDays(out), fromDays(in), &rule));
}

void PunchDayEngine::CalculatePauseDiner() {
    m_trail.clear(CalcTrail::Absences);
    const std::array<Msecs, 5> departures = outs();
    const std::array<Msecs, 5> returns = ins();
    // All five pairs are processed, empty ones too, so that no adjusted return of an earlier day
    // survives in the arrays. The trail numbers them from 1, the arrays from 0.
    for (int k = 0; k < 5; ++k) {
        const char* rule = nullptr;
        const Msecs adjusted = adjustReturn(departures[k], returns[k], &rule);
        m_trail.add(CalcTrail::Absences, CalcValue::AdjustedReturn, k + 1, toDays(adjusted), rule);
        m_times.adjustedReturn[k] = adjusted;
        m_working.adjustedReturn[k] = toDays(adjusted);
    }
}

// --- Worked time, lateness and premium ---------------------------------------------------------

int PunchDayEngine::entryLateness(const char** rule) const {
    // Measures lateness on the rounded start, so CalculateDebJour() must have run for this day.
    // Mode "N" and a clear CCal_ret_ent end the search before the manual value is looked at; a
    // manual value of 1 or more then replaces the calculation, and 0 or less means that it is
    // calculated.
    const PunchDayRecord& day = *m_day;
    const ModelRecord& model = *m_model;
    const char16_t mode = exactMode(day.Deb_arrond);
    const qint64 r = minutes(m_times.roundedStart);
    const qint64 t = model.Thresh_deb;

    if (mode == u'N') {
        *rule = "rule 1: Deb_arrond \"N\": 0";
        return 0;
    }
    if (!model.CCal_ret_ent) {
        *rule = "rule 2: CCal_ret_ent not set: 0";
        return 0;
    }
    if (day.Ret_ent_man >= 1) {
        *rule = "rule 3: Ret_ent_man entered by hand";
        return day.Ret_ent_man;
    }
    switch (mode) {
        case u'P': {
            // With Thresh_deb 3 and Thresh_tot 7, a rounded start at 08:20 is 5 minutes past its
            // quarter and counts 5; 08:18 is within the tolerance and 08:23 is at 8, so both count
            // 0.
            const qint64 p = r % 15;
            if (p < t + 1) {
                *rule = "rule 4, mode \"P\": within Thresh_deb of the quarter: 0";
                return 0;
            }
            if (p < model.Thresh_tot) {
                *rule =
                    "rule 4, mode \"P\": past Thresh_deb, before Thresh_tot: the minutes past the quarter";
                return int(p);
            }
            *rule = "rule 4, mode \"P\": at or past Thresh_tot: 0";
            return 0;
        }
        case u'Q': {
            // The same threshold as rule 3 of CalculateDebJour(); the two must stay alike, or
            // lateness is judged against other limits than the rounding used.
            const qint64 q = model.Thresh_tot > 0 ? model.Thresh_tot : 15;
            // The authorisation pass counts lateness after the half hour up to minute 44.
            const bool secondQuarter = m_variant == CalcVariant::Authorisation ? r <= 44 : r < q + 30;
            // With Thresh_deb 5 and q 10, minute 8 counts 8, minute 20 counts 0 and minute 38
            // counts 38 - 30 = 8. Minute 42 counts 12 in the authorisation pass, whose limit is
            // 44, and 0 elsewhere, where the limit is below 40.
            if (t + 1 <= r && r < q) {
                *rule = "rule 5, mode \"Q\": past Thresh_deb, before q: the minute of the rounded start";
                return int(r);
            }
            if (r < t + 31) {
                *rule = "rule 5, mode \"Q\": on time for the hour or the half hour: 0";
                return 0;
            }
            if (secondQuarter) {
                *rule = m_variant == CalcVariant::Authorisation
                            ? "rule 5, mode \"Q\": past Thresh_deb + 30, at most 44: the minutes past the "
                              "half hour"
                            : "rule 5, mode \"Q\": past Thresh_deb + 30, before q + 30: the minutes past the "
                              "half hour";
                return int(r - 30);
            }
            *rule = "rule 5, mode \"Q\": at or past the last quarter limit: 0";
            return 0;
        }
        case u'D':
            // With Thresh_deb 5 a rounded start at 08:20 counts 20 minutes; at 08:30 it counts
            // none.
            if (r < t + 1) {
                *rule = "rule 6, mode \"D\": within Thresh_deb: 0";
                return 0;
            }
            if (r > 29) {
                *rule = "rule 6, mode \"D\": minute 30 or later: 0";
                return 0;
            }
            *rule = "rule 6, mode \"D\": past Thresh_deb, before 30: the minute of the rounded start";
            return int(r);
        default:
            *rule = "rule 7: Deb_arrond not exactly \"P\", \"Q\" or \"D\": 0";
            return 0;
    }
}

// Works on the unpaid minutes that adjustReturn() left, not on the length of the absence, so a
// paid tolerance or a paid lunch is already out of the figure.
int PunchDayEngine::lateness(Msecs adjustedReturn, Msecs out, const char** rule) const {
    const PunchDayRecord& day = *m_day;
    const ModelRecord& model = *m_model;
    const bool fixedLunches = m_variant == CalcVariant::Authorisation;
    const qint64 din30 = fixedLunches ? 30 : model.Din30;
    const qint64 din60 = fixedLunches ? 60 : model.Din60;
    const qint64 u30 = day.CDin_paye ? 0 : din30;
    const qint64 u = minutesDiffTime(adjustedReturn, out);
    // Since Min_pause has already been taken off most break charges, the limit for breaks is
    // lowered by it too: M3 25 and Min_pause 15 give 10. Widening M3 first keeps the subtraction
    // in 64 bits.
    const qint64 breakLimit = qint64(model.M3) - model.Min_pause;

    // An absence paid in full and an empty pair are never late, whatever M3 and Min_pause say.
    if (u == 0) {
        *rule = "nothing unpaid (paid in full or no absence): 0";
        return 0;
    }
    if (1 <= u && u <= breakLimit) {
        *rule = "rule 1: unpaid up to M3 - Min_pause: the unpaid minutes";
        return int(u);
    }
    if (breakLimit < u && u <= model.M6) {
        *rule =
            day.CDin_30
                ? "rule 2: unpaid up to M6, CDin_30 set: the unpaid minutes less the unpaid 30-minute lunch"
                : "rule 2: unpaid up to M6: the unpaid minutes";
        // Only the minutes beyond the lunch are late: 33 unpaid with a 30-minute unpaid lunch
        // gives 3, and exactly 30 gives 0. With CDin_paye u30 is 0, as the lunch was already left
        // out.
        return int(day.CDin_30 ? u - u30 : u);
    }
    // With a 60-minute lunch and Thresh_dnr 5, this covers 65 to 90 unpaid minutes and 70 gives
    // 10. A plain hour lunch of 60 lies below the range and falls through to 0.
    if (din60 + model.Thresh_dnr <= u && u <= din60 + 30) {
        *rule =
            "rule 3: unpaid from the hour lunch + Thresh_dnr to the hour lunch + 30: the minutes past the "
            "hour lunch";
        return int(u - din60);
    }
    *rule = "rule 4: no rule fits: 0";
    return 0;
}

int PunchDayEngine::Retards(double adjustedReturn, double out) const {
    // Expects the adjusted return, as CalculateInOut() gives it, and not the punched one.
    const char* rule = nullptr;
    return lateness(fromDays(adjustedReturn), fromDays(out), &rule);
}

// Takes the day total and removes the time worked before the window opens and after it closes.
// Reads the segments and the total, so it is valid only once CalculateHrsTrav() has filled them.
// An early exit sets zeroRule, which tells the caller that the before and after parts were not
// worked out.
PunchDayEngine::Premium PunchDayEngine::premium() const {
    const PunchDayRecord& day = *m_day;
    const ModelRecord& model = *m_model;
    const Times& t = m_times;
    Premium p;
    if (!m_card->Cprime) {
        p.zeroRule = "rule 1: Cprime not set on the card: 0";
        return p;
    }
    // dayOfWeek() returns 0 for an invalid date, which the index below would take for Sunday.
    if (!day.Date_trav.isValid()) {
        p.zeroRule = "no valid Date_trav, so no weekday and no window: 0";
        return p;
    }
    // Qt numbers Monday 1 to Sunday 7, so the remainder gives Sunday 0, Monday 1 and Saturday 6,
    // the order of the three arrays.
    const int weekday = day.Date_trav.dayOfWeek() % 7;  // Sunday first
    const double starts[7] = {model.Dim_deb, model.Lun_deb, model.Mar_deb, model.Mer_deb,
                              model.Jeu_deb, model.Ven_deb, model.Sam_deb};
    const double ends[7] = {model.Dim_fin, model.Lun_fin, model.Mar_fin, model.Mer_fin,
                            model.Jeu_fin, model.Ven_fin, model.Sam_fin};
    const double premiums[7] = {model.Dim_prm, model.Lun_prm, model.Mar_prm, model.Mer_prm,
                                model.Jeu_prm, model.Ven_prm, model.Sam_prm};
    // The amount serves only as a switch here; its size does not enter the calculated time.
    if (premiums[weekday] == 0) {
        p.zeroRule = "rule 1: no premium for the weekday: 0";
        return p;
    }
    const Msecs from = fromDays(starts[weekday]);
    const Msecs to = fromDays(ends[weekday]);
    if (isEmpty(from) || isEmpty(to)) {
        p.zeroRule = "rule 1: the weekday's window starts or ends at 00:00: 0";
        return p;
    }
    const Msecs rs = t.roundedStart;
    const Msecs re = t.roundedEnd;
    // The first case is a day that ends, on the same date, by the time the window opens: 08:00 to
    // 16:00 against 18:00 to 23:00. The second is a window closed by the rounded start: 05:00 to
    // 07:00 against the same day. Equal window times skip the test.
    if (from != to &&
        ((from > rs && re <= from && re > rs) || (to <= rs && from < to && (re > to || from > re)))) {
        p.zeroRule = "rule 2: the day and the window do not meet: 0";
        return p;
    }
    premiumBefore(from, &p);
    premiumAfter(to, &p);
    // A day from 14:00 to 22:00 without absences and a window from 18:00 to 23:00 give 8 h - (4 h
    // + 0) = 4 h. The difference is not limited at 0; CalculateHrsTrav() deals with a negative
    // one.
    p.time = t.dayTotal - (p.before + p.after);
    return p;
}

// Worked time before the premium window opens (rule 3).
void PunchDayEngine::premiumBefore(Msecs from, Premium* p) const {
    // Walks through the day in order, segment 1, absence 1, segment 2 and so on, and stops at the
    // first stretch that contains the opening time. Departures and returns left at 00:00 match no
    // stretch when the window opens later, so they are passed over.
    const Times& t = m_times;
    const Msecs rs = t.roundedStart;
    const Msecs re = t.roundedEnd;
    const std::array<Msecs, 5> departures = outs();
    const std::array<Msecs, 5>& r = t.adjustedReturn;
    const std::array<Msecs, 5>& seg = t.segment;
    const Msecs all = seg[0] + seg[1] + seg[2] + seg[3] + seg[4];

    if (from <= rs) {
        p->before = 0;
        p->beforeRule = "rule 3.1: the window opens at or before the rounded start: 0";
    } else {
        Msecs sum = 0;  // segments before departure k
        bool found = false;
        for (int k = 0; k < 4 && !found; ++k) {
            const Msecs resumed = k == 0 ? rs : r[k - 1];
            // sum still excludes segment k in this branch, as only part of it lies before the
            // window. The initialiser of the next condition adds it, so it counts for the absence
            // after it and for later rounds.
            if (departures[k] >= from) {
                p->before = diffTime(from, resumed) + sum;
                p->beforeRule =
                    "rule 3.2: the window opens in a work segment: the segments before it and its "
                    "part up to the window";
                found = true;
            } else if (sum += seg[k]; from <= r[k]) {
                p->before = sum;
                p->beforeRule = "rule 3.2: the window opens during an absence: the segments before it";
                found = true;
            }
        }
        if (!found) {
            // The fifth pair stands outside the loop because what follows it is the last segment
            // and not another departure. At this point sum holds segments 1 to 4.
            if (departures[4] >= from) {
                p->before = diffTime(from, r[3]) + sum;
                p->beforeRule =
                    "rule 3.3: the window opens in segment 5: the segments before it and its part "
                    "up to the window";
            } else if (from <= r[4]) {
                p->before = all;
                p->beforeRule = "rule 3.3: the window opens during absence 5: segments 1 to 5";
            } else if (from > re) {
                // Happens on a day past midnight, where the end reads earlier than the window: a
                // start at 22:00, an end at 06:00 and a window opening at 23:00 give 1 hour before
                // it.
                p->before = diffTime(from, rs);
                p->beforeRule =
                    "rule 3.3: the window opens after the rounded end: from the rounded start to the "
                    "window";
            } else {
                p->before = diffTime(from, r[4]) + all;
                p->beforeRule =
                    "rule 3.3: the window opens in the last segment: segments 1 to 5 and the part up "
                    "to the window";
            }
        }
    }
}

// Worked time after the premium window closes (rule 4).
void PunchDayEngine::premiumAfter(Msecs to, Premium* p) const {
    // The counterpart of premiumBefore(): it searches the same stretches for the closing time, but
    // adds up what follows instead of what precedes.
    const Times& t = m_times;
    const Msecs rs = t.roundedStart;
    const Msecs re = t.roundedEnd;
    const std::array<Msecs, 5> departures = outs();
    const std::array<Msecs, 5>& r = t.adjustedReturn;
    const std::array<Msecs, 5>& seg = t.segment;
    const Msecs all = seg[0] + seg[1] + seg[2] + seg[3] + seg[4];

    // The 24 hours put an end past midnight on the same scale as the closing time: an end at 06:00
    // and a window closing at 23:00 give 6 + 24 - 23 = 7 hours.
    const Msecs afterEnd =
        ((hours(re) + (t.crossesMidnight ? 24 : 0) - hours(to)) * 60 + minutes(re) - minutes(to)) * kMinute;
    if (to < rs) {
        const bool lastOnly = to < re && rs > re;
        p->after = lastOnly ? t.lastSegment : 0;
        p->afterRule = lastOnly
                           ? "rule 4.1: the window closes before the start of a day past midnight: the last "
                             "segment"
                           : "rule 4.1: the window closes before the rounded start: 0";
    } else if (to == rs) {
        p->after = t.dayTotal;
        p->afterRule = "rule 4.2: the window closes at the rounded start: the day total";
    } else {
        Msecs rest = all;  // segments after departure k, plus the last segment below
        bool found = false;
        for (int k = 0; k < 4 && !found; ++k) {
            // Subtracted before the tests, so that rest covers only the segments after departure
            // k. The unfinished part of segment k is added separately when the window closes
            // inside it.
            rest -= seg[k];
            if (departures[k] >= to) {
                p->after = diffTime(departures[k], to) + rest + t.lastSegment;
                p->afterRule =
                    "rule 4.3: the window closes in a work segment: its part after the window and the "
                    "segments after it";
                found = true;
            } else if (to <= r[k]) {
                p->after = rest + t.lastSegment;
                p->afterRule = "rule 4.3: the window closes during an absence: the segments after it";
                found = true;
            }
        }
        if (!found) {
            if (departures[4] >= to) {
                p->after = diffTime(departures[4], to) + t.lastSegment;
                p->afterRule =
                    "rule 4.4: the window closes in segment 5: its part after the window and the last "
                    "segment";
            } else if (to <= r[4]) {
                p->after = t.lastSegment;
                p->afterRule = "rule 4.4: the window closes during absence 5: the last segment";
            } else if (to <= re) {
                p->after = afterEnd;
                p->afterRule =
                    "rule 4.4: the window closes in the last segment: from the window to the rounded end";
            } else if (re > rs) {
                p->after = 0;
                p->afterRule = "rule 4.4: the window closes after the rounded end: 0";
            } else {
                p->after = afterEnd;
                p->afterRule =
                    "rule 4.4: the window closes after a rounded end past midnight: from the window to "
                    "the rounded end";
            }
        }
    }
}

double PunchDayEngine::PrimeHours() const {
    // Returns a fraction of a day, not decimal hours, and does not raise a negative result to 0.
    // It recalculates from the stored times, so CalculateHrsTrav() must have run.
    return toDays(premium().time);
}

void PunchDayEngine::CalculateHrsTrav() {
    const PunchDayRecord& day = *m_day;
    Times& t = m_times;
    m_trail.clear(CalcTrail::Totals);

    const std::array<Msecs, 5> departures = outs();
    // A segment runs from the point where work resumed to the next departure; the first one
    // resumes at the rounded start, the others at the adjusted return before them.
    t.segment[0] = diffTime(departures[0], t.roundedStart);
    for (int k = 1; k < 5; ++k)
        t.segment[k] = diffTime(departures[k], t.adjustedReturn[k - 1]);
    const Msecs back = t.adjustedReturn[4];
    // Calculated from hours and minutes so that a day past midnight can add its 24 hours: back at
    // 22:30 and a rounded end at 02:00 give (2 + 24 - 22) * 60 - 30 = 210 minutes. Seconds do not
    // count.
    t.lastSegment = ((hours(t.roundedEnd) + (t.crossesMidnight ? 24 : 0) - hours(back)) * 60 +
                     minutes(t.roundedEnd) - minutes(back)) *
                    kMinute;
    // Unused pairs read 00:00 and cancel out. For 08:00 to 17:00 with one unpaid absence from
    // 12:00 to 12:30, segment 1 is 4 h, segment 2 runs from 12:30 to the empty 00:00 and the last
    // segment is 17 h; apart from whole days that makes 4 - 12.5 + 17 = 8.5 h. One segment on its
    // own is therefore not a usable duration.
    t.dayTotal = qint64(day.Min_extra) * kMinute + t.segment[0] + t.segment[1] + t.segment[2] + t.segment[3] +
                 t.segment[4] + t.lastSegment;
    for (int k = 0; k < 5; ++k)
        m_working.segment[k] = toDays(t.segment[k]);
    m_working.lastSegment = toDays(t.lastSegment);
    m_working.dayTotal = toDays(t.dayTotal);
    m_trail.add(CalcTrail::Totals, CalcValue::DayTotal, 0, m_working.dayTotal,
                "Min_extra + segments 1 to 5 + the last segment; whole days drop out of the hours");

    PunchDayResults& res = m_results;
    res.workedHours = decimalTime(t.dayTotal);
    // The conversion leaves Hrs_trav empty on a day without an end punch; the others always store it.
    res.hrsTravWritten = m_variant != CalcVariant::Conversion || !isEmpty(fromDays(day.Fin_jour));
    m_trail.add(CalcTrail::Totals, CalcValue::WorkedHours, 0, res.workedHours,
                res.hrsTravWritten ? "the day total in hours and minutes; stored in Hrs_trav"
                                   : "the day total in hours and minutes; conversion without an end punch: "
                                     "Hrs_trav stays empty");

    const char* rule = nullptr;
    res.entryLateness = entryLateness(&rule);
    m_trail.add(CalcTrail::Totals, CalcValue::EntryLateness, 0, res.entryLateness, rule);

    // m_results lives on between days, so the counter has to start again at 0.
    res.lateAbsences = 0;
    for (int k = 0; k < 5; ++k) {
        res.breakLateness[k] = lateness(t.adjustedReturn[k], departures[k], &rule);
        if (res.breakLateness[k] > 0)
            ++res.lateAbsences;
        m_trail.add(CalcTrail::Totals, CalcValue::BreakLateness, k + 1, res.breakLateness[k], rule);
    }
    m_trail.add(CalcTrail::Totals, CalcValue::LateAbsences, 0, res.lateAbsences,
                "break lateness values above 0");

    const Premium p = premium();
    // With zeroRule set there are no reasons for the before and after parts, so the trail shows
    // the single premium line. The full branch brings this section to 15 entries, within its
    // capacity of 17.
    if (p.zeroRule) {
        m_trail.add(CalcTrail::Totals, CalcValue::PremiumTime, 0, 0, p.zeroRule);
    } else {
        m_trail.add(CalcTrail::Totals, CalcValue::TimeBeforeWindow, 0, toDays(p.before), p.beforeRule);
        m_trail.add(CalcTrail::Totals, CalcValue::TimeAfterWindow, 0, toDays(p.after), p.afterRule);
        m_trail.add(CalcTrail::Totals, CalcValue::PremiumTime, 0, toDays(p.time),
                    "rule 5: the day total less the time before and after the window");
    }
    res.premiumTime = toDays(p.time);
    // premiumTime keeps the raw difference, which may be negative, while premiumHours stops at 0.
    res.premiumHours = p.time > 0 ? decimalTime(p.time) : 0;
    res.hrsPrimeWritten = p.time > 0 || m_variant != CalcVariant::Conversion;
    m_trail.add(CalcTrail::Totals, CalcValue::PremiumHours, 0, res.premiumHours,
                p.time > 0            ? "premium time above 0: its hours and minutes, stored in Hrs_prime"
                : res.hrsPrimeWritten ? "premium time 0 or less: Hrs_prime stores 0"
                                      : "premium time 0 or less: the conversion leaves Hrs_prime as it is");
    // Must come last, as it reads the lateness and the worked hours set above.
    recordResults();
}

void PunchDayEngine::recordResults() {
    if (!m_trail.isEnabled())
        return;
    const PunchDayResults& res = m_results;
    const char* rule = "no late absence, no entry lateness, no missing punch: none";
    if (res.lateAbsences >= 1)
        rule = "at least one late absence: written";
    else if (res.entryLateness >= 1)
        rule = "entry lateness of 1 minute or more: written";
    else if (m_day->Pcn_manque >= 1)
        rule = "Pcn_manque 1 or more: written";
    // Repeats the condition of tardinessRecordFor(), and the line for the department hours repeats
    // that of deptHoursRecord(). Change them together, or the trail will explain a record that is
    // not produced.
    const bool tardiness = res.lateAbsences >= 1 || res.entryLateness >= 1 || m_day->Pcn_manque >= 1;
    m_trail.add(CalcTrail::Totals, CalcValue::TardinessRecord, 0, tardiness ? 1 : 0, rule);

    const bool hours = res.hrsTravWritten && res.workedHours > 0;
    rule = hours                 ? "worked hours above 0: written"
           : !res.hrsTravWritten ? "Hrs_trav not stored: none"
                                 : "worked hours 0: none";
    m_trail.add(CalcTrail::Totals, CalcValue::DeptHoursRecord, 0, hours ? 1 : 0, rule);
}

// --- Records written by the callers ------------------------------------------------------------

std::optional<TardinessRecord> PunchDayEngine::tardinessRecordFor(const PunchDayRecord& day,
                                                                  const CardRecord* card, int entryLateness,
                                                                  const std::array<int, 5>& breakLateness) {
    qint32 late = 0;
    qint32 sum = 0;
    // Builds the record from its arguments alone, without the engine's results, so a caller can
    // pass lateness values of its own. The sum takes in every value, the count only those above 0.
    for (int value : breakLateness) {
        sum += value;
        if (value > 0)
            ++late;
    }
    // One of the three causes is enough: a missing punch produces a record even when all lateness
    // is 0.
    if (late < 1 && entryLateness < 1 && day.Pcn_manque < 1)
        return std::nullopt;
    const CardRecord& c = card ? *card : kNoCard;
    TardinessRecord record;
    record.Num_succ = day.Num_succ;
    record.Num_emp = day.Num_emp;
    record.Date_ret = day.Date_trav;
    record.Min_retard = sum;
    record.Num_retard = late;
    record.Ent_retard = entryLateness;
    record.Pcn_manque = day.Pcn_manque;
    record.Succ_rsp = day.Succ_rsp;
    record.Num_dep = day.Num_dep;
    record.Prenom = c.Prenom;
    record.Nom = c.Nom;
    return record;
}

std::optional<DeptHoursRecord> PunchDayEngine::deptHoursRecordFor(const PunchDayRecord& day, double hrsTrav) {
    // Written as a negation so that a NaN is rejected as well; a test for 0 or less would let it
    // through.
    if (!(hrsTrav > 0))
        return std::nullopt;
    DeptHoursRecord record;
    record.Num_succ = day.Num_succ;
    record.Date_per = day.Date_trav;
    record.Num_dept = day.Num_dep;
    record.Num_emp = day.Num_emp;
    record.Num_hrs = hrsTrav;
    return record;
}

std::optional<TardinessRecord> PunchDayEngine::tardinessRecord() const {
    // Uses the day and card of the current context with the results of the last
    // CalculateHrsTrav(). After a new setContext() the day must be evaluated first, or the old
    // lateness is written under the new employee.
    return tardinessRecordFor(*m_day, m_card, m_results.entryLateness, m_results.breakLateness);
}

std::optional<DeptHoursRecord> PunchDayEngine::deptHoursRecord() const {
    // Hours that are not stored with the day produce no department row either, even when the
    // calculated figure is above 0.
    if (!m_results.hrsTravWritten)
        return std::nullopt;
    return deptHoursRecordFor(*m_day, m_results.workedHours);
}

}  // namespace chronodex::calc
