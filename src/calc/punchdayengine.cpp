/*
 * Turns the punches of one day, together with its model and card, into a rounded start and end,
 * five adjusted returns, worked hours, lateness and premium time. setContext points the engine at
 * the records, and evaluate runs the start, end, absence and total steps. The first three steps
 * read the records alone and leave their answers in m_times; the totals are built from m_times, so
 * they have to come last. m_working holds the same values as fractions of a day. Each step clears
 * its own section of the trail, then records the rule behind every value it decides.
 */
#include "calc/punchdayengine.h"

namespace chronodex::calc {

using namespace TimeValue;

namespace {

// These stand in for records that are not given, so m_day, m_model and m_card always have
// something to point at and the rules dereference them without a null test.
const PunchDayRecord kNoDay{};
const ModelRecord kNoModel{};
const CardRecord kNoCard{};

// The start and end rules compare the rounding letter without regard to case; 0 stands for an
// empty field or any character that is not a letter.
char foldedMode(const QString& mode) {
    // front() must not be called on an empty string, so this test comes first.
    if (mode.isEmpty())
        return 0;
    // Just the first character counts, so "Quart" and "q" both read as 'Q'.
    const char16_t c = mode.front().unicode();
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

// Until setContext is called the engine works on the default records, so evaluating it early is
// defined and simply calculates an empty day.
PunchDayEngine::PunchDayEngine(CalcVariant variant)
    : m_variant(variant), m_day(&kNoDay), m_model(&kNoModel), m_card(&kNoCard) {}

// Switching the trail off also empties it; otherwise the decisions of an earlier day would stay
// readable beside results they do not explain.
void PunchDayEngine::setTrailEnabled(bool enabled) {
    m_trail.setEnabled(enabled);
    if (!enabled)
        m_trail.clearAll();
}

// Keeps the addresses of the records, not copies: they must stay alive and in place through
// evaluate and through tardinessRecord and deptHoursRecord, which read them again. Nothing is
// calculated here, so the results still belong to the previous context until the steps have run.
void PunchDayEngine::setContext(const PunchDayRecord& day, const ModelRecord* model, const CardRecord* card) {
    m_day = &day;
    m_model = model ? model : &kNoModel;
    m_card = card ? card : &kNoCard;
    m_trail.clear(CalcTrail::Context);
    if (!model)
        m_trail.add(CalcTrail::Context, CalcValue::Model, 0, 0, CalcRule::NoModel);
    if (!card)
        m_trail.add(CalcTrail::Context, CalcValue::Card, 0, 0, CalcRule::NoCard);
}

// The order of the first three calls is free, as none reads another's answer. CalculateHrsTrav
// needs the rounded start, the rounded end, the midnight flag and all five adjusted returns.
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
    // These functions take fractions of a day and go through the same Msecs helpers as the rules,
    // so a caller gets the same arithmetic as the engine.
    return minutes(fromDays(t));
}
int PunchDayEngine::Hours(double t) {
    return hours(fromDays(t));
}
int PunchDayEngine::MinutesInTime(double t) {
    return minutesInTime(fromDays(t));
}
// Goes to Msecs for the subtraction and back to a fraction of a day for the caller.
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
    const PunchDayRecord& day = *m_day;
    const ModelRecord& model = *m_model;
    // The five decisions below exactly fill the five slots of this section. CalcTrail::add
    // silently drops what does not fit, so without the clear a second run would keep the old
    // decisions and lose the new ones.
    m_trail.clear(CalcTrail::Start);
    const char mode = foldedMode(day.Deb_arrond);
    const Msecs debJour = fromDays(day.Deb_jour);
    const Msecs debEmp = fromDays(model.Deb_emp);
    // Taken from the punch itself, while startMinute below comes from the effective start. The two
    // differ when the schedule moves the start: a punch at 07:50 moved to 08:00 has a punched
    // minute of 50 and a start minute of 0.
    const qint64 punchedMinute = minutes(debJour);
    const qint64 tolerance = model.Thresh_deb;
    CalcRule rule{};

    // With CProfil_deb a punch earlier than the schedule counts from the scheduled start; a later
    // punch is kept. Mode "N" ignores the schedule.
    Msecs start = debJour;
    rule = CalcRule::EffectiveStartPunched;
    if (mode != 'N' && day.CProfil_deb && debJour < debEmp) {
        start = debEmp;
        rule = CalcRule::EffectiveStartScheduled;
    }
    m_trail.add(CalcTrail::Start, CalcValue::EffectiveStart, 0, toDays(start), rule);
    const qint64 startMinute = minutes(start);

    qint64 offset = 0;
    rule = CalcRule::StartOffsetNotPunched;
    // The offset counts minutes from a quarter, with a further 15 when the remainder is within the
    // tolerance. With a tolerance of 5, minute 8 gives 8, and minute 18 has a remainder of 3 and
    // gives 18. Without CDeb_pcn it stays 0.
    if (model.CDeb_pcn) {
        const qint64 r = startMinute % 15;
        offset = r > tolerance ? r : r + 15;
        rule = r > tolerance ? CalcRule::StartOffsetRemainder : CalcRule::StartOffsetRemainderPlus15;
    }
    m_trail.add(CalcTrail::Start, CalcValue::PunchedStartOffset, 0, double(offset), rule);

    // Thresh_tot replaces the default of 15 in mode "Q" alone. In mode "P" the same field is the
    // lower bound of the paid periods, which roundStartByPeriods reads directly.
    qint64 quarterThreshold = 15;
    rule = CalcRule::QuarterThresholdDefault;
    if (mode == 'Q' && model.Thresh_tot > 0) {
        quarterThreshold = model.Thresh_tot;
        rule = CalcRule::QuarterThresholdCustom;
    }
    m_trail.add(CalcTrail::Start, CalcValue::QuarterThreshold, 0, double(quarterThreshold), rule);

    // The allowance is worked out from the punched minute, before the mode is applied, and becomes
    // the credit that the rounding functions take off the mark they round up to.
    const qint64 allowance = startAllowance(mode, punchedMinute, quarterThreshold, &rule);
    m_trail.add(CalcTrail::Start, CalcValue::StartAllowance, 0, double(allowance), rule);

    const StartPoint p{.start = start,
                       .punchedMinute = punchedMinute,
                       .startMinute = startMinute,
                       .tolerance = tolerance,
                       .quarterThreshold = quarterThreshold,
                       .offset = offset,
                       .credit = allowance * kMinute,
                       .payTolerance = model.CPs_deb,
                       .penalty = model.Au_deb};
    // A letter that no case knows leaves the effective start unrounded.
    Msecs rounded = start;
    switch (mode) {
        case 'N':
            rounded = debJour;
            rule = CalcRule::RoundedStartModeN;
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
            rule = CalcRule::RoundedStartUnknownMode;
            break;
    }
    m_trail.add(CalcTrail::Start, CalcValue::RoundedStart, 0, toDays(rounded), rule);

    // The later steps calculate from the Msecs in m_times; m_working receives the same values in
    // days and minutes.
    m_times.effectiveStart = start;
    m_times.roundedStart = rounded;
    m_working.effectiveStart = toDays(start);
    m_working.punchedStartOffset = int(offset);
    m_working.startAllowance = int(allowance);
    m_working.roundedStart = toDays(rounded);
}

// The allowance of the start (rule 4) is Min_av; with CRet_av it goes no further back than the
// punch.
qint64 PunchDayEngine::startAllowance(char mode, qint64 punchedMinute, qint64 quarterThreshold,
                                      CalcRule* rule) const {
    const qint64 minAv = m_day->Min_av;
    // With CRet_av the result is the smaller of Min_av and x, the distance from the punch to the
    // mark. For a punch at minute 50 and a Min_av of 15, x is 10, so the hour less the credit is
    // minute 50 again; without CRet_av the credit is 15 and the start becomes minute 45.
    const auto cap = [&](qint64 x) { return m_model->CRet_av && minAv >= x ? x : minAv; };
    qint64 allowance = 0;
    switch (mode) {
        case 'Q':
            // With the threshold at 15, minutes 45 to 59 get an allowance towards the hour, 0 to
            // 14 and 31 to 44 get none, and 15 to 30 get one towards the half hour. The tests have
            // to stay in this order, since the last branch relies on the others having taken their
            // minutes.
            if (punchedMinute >= quarterThreshold + 30) {
                allowance = cap(60 - punchedMinute);
                *rule = CalcRule::AllowanceQuarterToHour;
            } else if (punchedMinute < quarterThreshold) {
                *rule = CalcRule::AllowanceQuarterBeforeQ;
            } else if (punchedMinute > 30) {
                *rule = CalcRule::AllowanceQuarterPast30;
            } else {
                allowance = cap(30 - punchedMinute);
                *rule = CalcRule::AllowanceQuarterToHalf;
            }
            break;
        case 'D':
            // Before minute 30 there is no next hour to round to in this mode, so there is nothing
            // to take an allowance from.
            if (punchedMinute < 30) {
                *rule = CalcRule::AllowanceHalfBefore30;
            } else {
                allowance = cap(60 - punchedMinute);
                *rule = CalcRule::AllowanceHalfToHour;
            }
            break;
        case 'H':
            allowance = cap(60 - punchedMinute);
            *rule = CalcRule::AllowanceHourToHour;
            break;
        case 'P':
            // The integer division rounds the minute up to a quarter: 22 becomes 36 / 15 * 15 =
            // 30, a distance of 8. A punch exactly on a quarter has a distance of 0, so with
            // CRet_av it earns no allowance.
            allowance = cap((punchedMinute + 14) / 15 * 15 - punchedMinute);
            *rule = CalcRule::AllowancePeriodsToQuarter;
            break;
        // Mode "N" and unknown letters have no mark to round up to, so Min_av has no effect on
        // them.
        default:
            *rule = CalcRule::AllowanceNone;
            break;
    }
    return allowance;
}

// Mode "H": to the hour.
TimeValue::Msecs PunchDayEngine::roundStartToHour(const StartPoint& p, CalcRule* rule) const {
    Msecs rounded = p.start;
    // The tolerance itself still counts as on time. With a tolerance of 5 and no schedule applied,
    // 08:05 goes back to 08:00, while 08:06 goes on to 09:00 less the credit.
    if (p.punchedMinute > p.tolerance) {
        rounded = p.at(60) - p.credit;
        *rule = CalcRule::StartHourNextHour;
    } else {
        rounded = p.at(0);
        *rule = CalcRule::StartHourTheHour;
    }
    return rounded;
}

// Mode "D": to the half hour.
TimeValue::Msecs PunchDayEngine::roundStartToHalfHour(const StartPoint& p, CalcRule* rule) const {
    Msecs rounded = p.start;
    // Up to minute 30 a late start is not moved: 08:20 stays 08:20, and entryLateness later reads
    // its 20 minutes from the rounded start. Past minute 30 it goes to the next hour less the
    // credit, unless CProfil_deb is set, which keeps every minute in this first branch.
    if (m_day->CProfil_deb || p.startMinute <= 30) {
        rounded = p.punchedMinute > p.tolerance ? p.start : p.at(0);
        if (m_day->CProfil_deb)
            *rule = p.punchedMinute > p.tolerance ? CalcRule::StartHalfProfileEffective
                                                  : CalcRule::StartHalfProfileHour;
        else
            *rule = p.punchedMinute > p.tolerance ? CalcRule::StartHalfEffective : CalcRule::StartHalfTheHour;
    } else {
        rounded = p.at(60) - p.credit;
        *rule = CalcRule::StartHalfNextHour;
    }
    return rounded;
}

// Mode "Q": by quarters, with the quarter threshold.
TimeValue::Msecs PunchDayEngine::roundStartToQuarter(const StartPoint& p, CalcRule* rule) const {
    Msecs rounded = p.start;
    // The branches form a ladder through the hour: tolerance, before the threshold, around the
    // half hour, after the half hour, and the next hour. An earlier branch wins where two would
    // fit.
    if (p.punchedMinute <= p.tolerance) {
        // Paying the tolerance means starting the day on the hour; otherwise the few minutes are
        // lost but cost nothing more.
        rounded = p.payTolerance ? p.at(0) : p.start;
        *rule = p.payTolerance ? CalcRule::StartQuarterPaidTolerance : CalcRule::StartQuarterWithinTolerance;
    } else if (p.tolerance < p.startMinute && p.startMinute < p.quarterThreshold) {
        // The start is rebuilt from the hour. With a tolerance of 5, a threshold of 15 and a
        // penalty of 0, 08:08 stays 08:08 when CDeb_pcn gives an offset of 8. Without CDeb_pcn the
        // offset is 0, and a penalty of 15 alone makes it 08:15.
        rounded = p.at(p.offset + p.penalty);
        *rule = CalcRule::StartQuarterBeforeQ;
    } else if (p.quarterThreshold <= p.startMinute && p.startMinute <= p.tolerance + 30) {
        // From the threshold to minute 30 the start goes to the half hour. The tolerance minutes
        // just after it go back to the half hour only if the tolerance is paid: with a tolerance
        // of 5, 08:33 becomes 08:30 when paid and stays 08:33 when not.
        const bool toMark = p.startMinute <= 30 || p.payTolerance;
        rounded = toMark ? p.at(30) - p.credit : p.start;
        *rule = toMark ? CalcRule::StartQuarterHalfMark : CalcRule::StartQuarterPast30Effective;
    } else if (p.tolerance + 30 < p.startMinute && p.startMinute < p.quarterThreshold + 30) {
        // The same calculation as before the threshold, counted from the half hour: with a
        // tolerance of 5 and CDeb_pcn, 08:38 has an offset of 8 and becomes 08:38 plus the
        // penalty.
        rounded = p.at(30 + p.offset + p.penalty);
        *rule = CalcRule::StartQuarterAfterHalf;
    } else if (p.startMinute < p.quarterThreshold + 30) {
        // Reached when the punched minute is past the tolerance but the effective start is not, as
        // for a punch at 07:50 moved to 08:00. With CDeb_pcn the offset is then 15, nothing is
        // added, and the start stays 08:00.
        rounded = p.start + (15 - p.offset) * kMinute;
        *rule = CalcRule::StartQuarterPlus15;
    } else {
        rounded = p.at(60) - p.credit;
        *rule = CalcRule::StartQuarterNextHour;
    }
    return rounded;
}

// Mode "P": by the periods Thresh_tot to Au_tot of each quarter.
TimeValue::Msecs PunchDayEngine::roundStartByPeriods(const StartPoint& p, CalcRule* rule) const {
    Msecs rounded = p.start;
    // Low and high are minutes within a quarter, and the ladder repeats the same tests with 15, 30
    // and 45 added. With a tolerance of 5, a low of 8 and a high of 15, 08:22 lies before the low
    // bound of its quarter and is kept, while 08:24 lies in the period from 23 to 29 and goes to
    // 08:30 less the credit.
    const qint64 low = m_model->Thresh_tot;
    const qint64 high = m_model->Au_tot;
    if (p.punchedMinute <= p.tolerance) {
        // The tolerance is tested again after each quarter mark, so a punch just past a mark goes
        // back to that mark when the tolerance is paid.
        rounded = p.payTolerance ? p.at(0) : p.start;
        *rule = p.payTolerance ? CalcRule::StartPeriodsPaidTolerance : CalcRule::StartPeriodsWithinTolerance;
    } else if (p.punchedMinute < low) {
        *rule = CalcRule::StartPeriodsBeforeLow;
    } else if (low <= p.startMinute && p.startMinute < high) {
        rounded = p.at(15) - p.credit;
        *rule = CalcRule::StartPeriodsMark15;
    } else if (p.punchedMinute <= p.tolerance + 15) {
        rounded = p.payTolerance ? p.at(15) : p.start;
        *rule = p.payTolerance ? CalcRule::StartPeriodsPaidAt15 : CalcRule::StartPeriodsWithinAt15;
    } else if (15 <= p.startMinute && p.startMinute < low + 15) {
        *rule = CalcRule::StartPeriodsBefore15Low;
    } else if (low + 15 <= p.startMinute && p.startMinute < high + 15) {
        rounded = p.at(30) - p.credit;
        *rule = CalcRule::StartPeriodsMark30;
    } else if (p.punchedMinute <= p.tolerance + 30) {
        rounded = p.payTolerance ? p.at(30) : p.start;
        *rule = p.payTolerance ? CalcRule::StartPeriodsPaidAt30 : CalcRule::StartPeriodsWithinAt30;
    } else if (30 <= p.startMinute && p.startMinute < low + 30) {
        *rule = CalcRule::StartPeriodsBefore30Low;
    } else if (low + 30 <= p.startMinute && p.startMinute < high + 30) {
        rounded = p.at(45) - p.credit;
        *rule = CalcRule::StartPeriodsMark45;
    } else if (p.punchedMinute <= p.tolerance + 45) {
        rounded = p.payTolerance ? p.at(45) : p.start;
        *rule = p.payTolerance ? CalcRule::StartPeriodsPaidAt45 : CalcRule::StartPeriodsWithinAt45;
    } else if (p.startMinute < low + 45) {
        *rule = CalcRule::StartPeriodsBefore45Low;
    } else if (p.startMinute < high + 45) {
        // The period of the last quarter ends on the next hour. With a high of 15 it covers every
        // minute left, and the branch after it, which keeps the start, is reached only with a
        // smaller high.
        rounded = p.at(60) - p.credit;
        *rule = CalcRule::StartPeriodsNextHour;
    } else {
        *rule = CalcRule::StartPeriodsPastLastPeriod;
    }
    return rounded;
}

// --- End of the day ----------------------------------------------------------------------------

void PunchDayEngine::CalculateFinJour() {
    const PunchDayRecord& day = *m_day;
    const ModelRecord& model = *m_model;
    m_trail.clear(CalcTrail::End);
    const char mode = foldedMode(day.Fin_arrond);
    const Msecs finJour = fromDays(day.Fin_jour);
    const Msecs finEmp = fromDays(model.Fin_emp);
    CalcRule rule{};

    Msecs end = finJour;
    rule = CalcRule::EffectiveEndPunched;
    // An end at or after the schedule is cut back to Fin_emp; an earlier one is kept. Unlike at
    // the start, mode "N" is not excluded here, but its rounded end below is taken from the punch,
    // not from this value.
    if (day.CProfil_fin && finJour >= finEmp) {
        end = finEmp;
        rule = CalcRule::EffectiveEndScheduled;
    }
    m_trail.add(CalcTrail::End, CalcValue::EffectiveEnd, 0, toDays(end), rule);

    const qint64 e = minutes(end);
    // Any other letter works with a step of a whole hour, unknown ones included. In mode "Q",
    // minute 38 gives step number 2, a lower mark of 30 and a remainder of 8.
    const qint64 step = mode == 'Q' ? 15 : mode == 'D' ? 30 : 60;
    const qint64 k = e / step;
    const qint64 lower = k * step;
    const qint64 r = e - lower;
    // Rounding 23:xx up to the next hour gives 00:00 of this day, so that the day crosses midnight.
    const bool upToMidnight = hours(end) == 23 && lower + step == 60;
    // Only the last step of hour 23 goes to 00:00. In mode "Q", 23:50 has its next mark on the
    // hour and qualifies, while 23:20 goes to 23:30 within the day.
    const Msecs up = upToMidnight ? Msecs(0) : mark(end, lower + step);
    const qint64 minAp = day.Min_ap;

    Msecs rounded = end;
    if (mode == 'N') {
        rounded = finJour;
        rule = CalcRule::RoundedEndModeN;
    } else if (minAp != 0 && (mode == 'Q' || mode == 'D' || mode == 'H')) {
        // Close enough to the next mark, and past Min_ap, the end goes up. In mode "Q" with Min_ap
        // 5 and Thresh_fin 3, remainders from 12 go to the next mark, and 6 to 11 are held at the
        // lower mark plus 5.
        if (r > minAp && r >= step - model.Thresh_fin) {
            rounded = up;
            rule = upToMidnight ? CalcRule::EndAfterMinApToMidnight : CalcRule::EndAfterMinApToNextMark;
        } else if (r > minAp) {
            rounded = mark(end, lower + minAp);
            rule = CalcRule::EndAfterMinApMarkPlusMinAp;
        } else if (model.CRet_ap) {
            // The end is kept as it is, so the few minutes after the mark are paid as punched.
            rule = CalcRule::EndWithinMinApPaid;
        } else {
            // An end shortly after the mark is raised to the full Min_ap: with Min_ap 5, 17:03
            // becomes 17:05.
            rounded = mark(end, lower + minAp);
            rule = CalcRule::EndWithinMinApMarkPlusMinAp;
        }
    } else if (minAp != 0) {
        // A letter the end rules do not know keeps the end as punched; 00:00 here would pay the
        // day up to midnight.
        rule = CalcRule::EndMinApUnknownMode;
    } else if (r < model.Thresh_fin2) {
        // From here on Min_ap is 0, and unknown letters are rounded too, by the hour. The test is
        // strict: with Thresh_fin2 at 5, a remainder of 4 falls back to the mark and a remainder
        // of 5 does not.
        rounded = mark(end, lower);
        rule = CalcRule::EndToLowerMark;
    } else if (r >= step - model.Thresh_fin) {
        rounded = up;
        rule = upToMidnight ? CalcRule::EndToMidnight : CalcRule::EndToNextMark;
    } else if (k % 2 == 1) {
        // Odd steps are the quarters from 15 and 45 in mode "Q" and the second half hour in mode
        // "D". There the end is kept without looking at Au_fin2. With a step of an hour the number
        // is 0, so this never applies.
        rule = CalcRule::EndOddStep;
    } else if (model.Au_fin2 <= 0) {
        rule = CalcRule::EndNoPenalty;
    } else {
        // The penalty replaces the remainder instead of adding to it: the end becomes the lower
        // mark plus Au_fin2 minutes.
        rounded = mark(end, lower + model.Au_fin2);
        rule = CalcRule::EndMarkPlusPenalty;
    }
    m_trail.add(CalcTrail::End, CalcValue::RoundedEnd, 0, toDays(rounded), rule);

    // Compares the punched start, not the rounded one, with the rounded end. A day from 22:00 to
    // 06:00 crosses, and so does one whose end was rounded up to 00:00. Without an end punch there
    // is nothing to compare, and the flag stays false.
    const bool crosses = !isEmpty(finJour) && fromDays(day.Deb_jour) > rounded;
    rule = isEmpty(finJour) ? CalcRule::CrossesMidnightNoEnd
           : crosses        ? CalcRule::CrossesMidnightYes
                            : CalcRule::CrossesMidnightNo;
    m_trail.add(CalcTrail::End, CalcValue::CrossesMidnight, 0, crosses ? 1 : 0, rule);

    m_times.effectiveEnd = end;
    m_times.roundedEnd = rounded;
    // The totals add 24 hours to the end when this is set, so it must be decided from the same
    // rounded end that is stored here.
    m_times.crossesMidnight = crosses;
    m_working.effectiveEnd = toDays(end);
    m_working.roundedEnd = toDays(rounded);
    m_working.crossesMidnight = crosses;
}

// --- Absences ----------------------------------------------------------------------------------

std::array<TimeValue::Msecs, 5> PunchDayEngine::outs() const {
    // Departure k belongs with return k of ins(). The loops over the absences rely on both arrays
    // keeping that order.
    const PunchDayRecord& d = *m_day;
    return {fromDays(d.Out1), fromDays(d.Out2), fromDays(d.Out3), fromDays(d.Out4), fromDays(d.Out5)};
}

std::array<TimeValue::Msecs, 5> PunchDayEngine::ins() const {
    const PunchDayRecord& d = *m_day;
    return {fromDays(d.In1), fromDays(d.In2), fromDays(d.In3), fromDays(d.In4), fromDays(d.In5)};
}

// Moves the return of one absence so that the gap after the departure is its unpaid part.
// Returning the departure pays the absence in full, returning the punched return pays none of it,
// and the totals then count whatever was paid as worked time. The first rule that fits decides, so
// the order of the tests is part of the rules.
TimeValue::Msecs PunchDayEngine::adjustReturn(Msecs out, Msecs in, CalcRule* rule) const {
    const PunchDayRecord& day = *m_day;
    const ModelRecord& model = *m_model;
    // The authorisation pass works with lunches of 30 and 60 minutes whatever the model says.
    const bool fixedLunches = m_variant == CalcVariant::Authorisation;
    const qint64 d = minutesDiffTime(in, out);
    const qint64 l30 = fixedLunches ? 30 : model.Din30;
    const qint64 l60 = fixedLunches ? 60 : model.Din60;
    // A lunch marked as paid has no unpaid minutes. k30 is the reverse of u30: the paid part,
    // which comes off a short lunch that ran over.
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

    // A model without a pause, which includes a missing model, leaves all absences unpaid.
    if (pause == 0) {
        *rule = CalcRule::ReturnNoPause;
        return in;
    }
    // With a pause of 15 and a tolerance of 3, up to 18 minutes cost nothing. A pair of length 0
    // also ends here and keeps its departure.
    if (d <= pause + tBrk) {
        *rule = CalcRule::ReturnPaidInFull;
        return out;
    }
    // Below M3 the absence is a break. Without the short lunch of CDin_30 the break rules go on up
    // to M6, as there is no lunch to compare with.
    if (d < model.M3 || (d <= model.M6 && !day.CDin_30)) {
        if (tBrk > 0 && aBrk > 0 && model.CPs_brk) {
            *rule = CalcRule::ReturnBreakPaidTolerance;
            // A break of 25 minutes with a pause of 15 and a paid tolerance of 3 leaves 7 minutes
            // unpaid.
            return unpaid(d - tBrk - pause);
        }
        if (aBrk == 0 && (tBrk == 0 || (tBrk > 0 && !model.CPs_brk))) {
            *rule = CalcRule::ReturnBreakNoPenalty;
            // Here the tolerance is not paid, so once it is exceeded it is lost: the same 25
            // minutes leave 10 unpaid.
            return unpaid(d - pause);
        }
        if (aBrk == 0 && tBrk > 0 && model.CPs_brk) {
            // A tolerance that is paid with no penalty must still cost the overrun past it, as for
            // the 30-minute lunch; otherwise any break up to M3 would be paid in full.
            *rule = CalcRule::ReturnBreakPaidToleranceNoPenalty;
            return unpaid(d - tBrk - pause);
        }
        *rule = CalcRule::ReturnBreakPenalty;
        // The penalty is the whole unpaid time and does not grow with the length of the break.
        return unpaid(aBrk);
    }
    if (day.CDin_30 && model.M3 <= d && d <= l30 + tDnr) {
        *rule = day.CDin_paye ? CalcRule::ReturnShortLunchPaid : CalcRule::ReturnShortLunch;
        // The length actually taken does not matter within these bounds. With a lunch of 30 and a
        // tolerance of 5, an absence of 33 minutes costs 30, or nothing if the lunch is paid.
        return unpaid(u30);
    }
    if (day.CDin_30 && l30 + tDnr < d && d <= model.M6) {
        if (tDnr > 0 && aDnr == 0 && model.CPs_dnr) {
            *rule = CalcRule::ReturnShortLunchOverrunPaidTolerance;
            // For 45 minutes with a tolerance of 5, a paid lunch of 30 leaves 10 unpaid minutes,
            // and an unpaid one leaves 40.
            return unpaid(d - tDnr - k30);
        }
        if (aDnr == 0 && (tDnr == 0 || (tDnr > 0 && !model.CPs_dnr))) {
            *rule = CalcRule::ReturnShortLunchOverrunNoPenalty;
            return unpaid(d - k30);
        }
        *rule = CalcRule::ReturnShortLunchOverrunPenalty;
        return unpaid(aDnr);
    }
    // Absences that the break and short lunch rules took have already returned. What remains
    // counts as the hour lunch at its fixed length: with 60 minutes and a tolerance of 5, an
    // absence of 63 costs 60.
    if (hourLunchFrom <= d && d <= l60 + tDnr) {
        *rule = day.CDin_paye2 ? CalcRule::ReturnHourLunchPaid : CalcRule::ReturnHourLunch;
        return unpaid(u60);
    }
    // Tested before the overrun rules, so with CDin_pcn a long lunch follows the punches and the
    // two steps below do not apply. A paid hour lunch moves the return back by its length.
    if (model.CDin_pcn) {
        *rule = day.CDin_paye2 ? CalcRule::ReturnPunchedLunchLessPaidHour : CalcRule::ReturnPunchedLunch;
        return day.CDin_paye2 ? in - l60 * kMinute : in;
    }
    // Overruns are charged in steps. With a lunch of 60 and a tolerance of 5, lengths 66 to 80
    // cost the unpaid lunch plus Au_dnr, and 81 to 96 cost 15 minutes more. A longer absence fits
    // no rule and keeps its punched return.
    if (l60 + tDnr + 1 <= d && d <= l60 + tDnr + 15) {
        *rule = CalcRule::ReturnHourLunchOverrun15;
        return unpaid(u60 + aDnr);
    }
    if (l60 + tDnr + 16 <= d && d <= l60 + tDnr + 31) {
        *rule = CalcRule::ReturnHourLunchOverrun31;
        return unpaid(u60 + 15 + aDnr);
    }
    *rule = CalcRule::ReturnNoRuleFits;
    return in;
}

// Gives one adjusted return without storing it or adding to the trail. The model, the day's lunch
// flags and the variant still come from the engine, so the context must be set first.
double PunchDayEngine::CalculateInOut(double out, double in) const {
    CalcRule rule{};
    return toDays(adjustReturn(fromDays(out), fromDays(in), &rule));
}

void PunchDayEngine::CalculatePauseDiner() {
    m_trail.clear(CalcTrail::Absences);
    const std::array<Msecs, 5> departures = outs();
    const std::array<Msecs, 5> returns = ins();
    // All five pairs are worked out, even unused ones, so that no return of an earlier day stays
    // in m_times. The trail numbers absences from 1.
    for (int k = 0; k < 5; ++k) {
        CalcRule rule{};
        const Msecs adjusted = adjustReturn(departures[k], returns[k], &rule);
        m_trail.add(CalcTrail::Absences, CalcValue::AdjustedReturn, k + 1, toDays(adjusted), rule);
        m_times.adjustedReturn[k] = adjusted;
        m_working.adjustedReturn[k] = toDays(adjusted);
    }
}

// --- Worked time, lateness and premium ---------------------------------------------------------

int PunchDayEngine::entryLateness(CalcRule* rule) const {
    const PunchDayRecord& day = *m_day;
    const ModelRecord& model = *m_model;
    const char16_t mode = exactMode(day.Deb_arrond);
    // Lateness is read from the minute of the rounded start, so CalculateDebJour must have run.
    // The hour is not considered: a start moved on to the next full hour has minute 0.
    const qint64 r = minutes(m_times.roundedStart);
    const qint64 t = model.Thresh_deb;

    if (mode == u'N') {
        *rule = CalcRule::EntryLatenessModeN;
        return 0;
    }
    if (!model.CCal_ret_ent) {
        *rule = CalcRule::EntryLatenessNotComputed;
        return 0;
    }
    // A value entered by hand replaces the calculation for any letter except "N", but only when
    // the model computes entry lateness at all.
    if (day.Ret_ent_man >= 1) {
        *rule = CalcRule::EntryLatenessByHand;
        return day.Ret_ent_man;
    }
    switch (mode) {
        case u'P': {
            // Lateness counts from the last quarter, not from the hour: minute 22 gives 7. With a
            // tolerance of 5 and Thresh_tot 10 those 7 minutes are late, while a remainder of 5 is
            // on time.
            const qint64 p = r % 15;
            if (p < t + 1) {
                *rule = CalcRule::EntryLatenessPeriodsOnTime;
                return 0;
            }
            if (p < model.Thresh_tot) {
                *rule = CalcRule::EntryLatenessPeriodsLate;
                return int(p);
            }
            *rule = CalcRule::EntryLatenessPeriodsPastThreshold;
            return 0;
        }
        case u'Q': {
            // The threshold must be derived as in CalculateDebJour, or the lateness would be cut
            // at other minutes than the rounding.
            const qint64 q = model.Thresh_tot > 0 ? model.Thresh_tot : 15;
            // The authorisation pass counts lateness after the half hour up to minute 44.
            const bool secondQuarter = m_variant == CalcVariant::Authorisation ? r <= 44 : r < q + 30;
            if (t + 1 <= r && r < q) {
                *rule = CalcRule::EntryLatenessQuarterBeforeQ;
                return int(r);
            }
            // Takes the minutes up to the tolerance after the half hour that the test above left.
            // With a tolerance of 5 and a threshold of 15, that is 0 to 5 and 15 to 35.
            if (r < t + 31) {
                *rule = CalcRule::EntryLatenessQuarterOnTime;
                return 0;
            }
            if (secondQuarter) {
                *rule = m_variant == CalcVariant::Authorisation
                            ? CalcRule::EntryLatenessQuarterAfterHalfAuthorising
                            : CalcRule::EntryLatenessQuarterAfterHalf;
                // After the half hour the lateness counts from minute 30, so 38 gives 8.
                return int(r - 30);
            }
            *rule = CalcRule::EntryLatenessQuarterPastLastLimit;
            return 0;
        }
        case u'D':
            if (r < t + 1) {
                *rule = CalcRule::EntryLatenessHalfOnTime;
                return 0;
            }
            // From minute 30 on nothing is counted; with a tolerance of 5, minutes 6 to 29 are
            // late by their full value.
            if (r > 29) {
                *rule = CalcRule::EntryLatenessHalfPast30;
                return 0;
            }
            *rule = CalcRule::EntryLatenessHalfLate;
            return int(r);
        // Mode "H" ends here too and has no entry lateness, as do lower-case letters.
        default:
            *rule = CalcRule::EntryLatenessUnknownMode;
            return 0;
    }
}

// Works on the unpaid minutes left by adjustReturn, not on the real length of the absence, so paid
// time is not counted as late.
int PunchDayEngine::lateness(Msecs adjustedReturn, Msecs out, CalcRule* rule) const {
    const PunchDayRecord& day = *m_day;
    const ModelRecord& model = *m_model;
    const bool fixedLunches = m_variant == CalcVariant::Authorisation;
    const qint64 din30 = fixedLunches ? 30 : model.Din30;
    const qint64 din60 = fixedLunches ? 60 : model.Din60;
    const qint64 u30 = day.CDin_paye ? 0 : din30;
    const qint64 u = minutesDiffTime(adjustedReturn, out);
    // M3 limits the whole absence while u holds its unpaid part, so the pause comes off the limit:
    // M3 30 and a pause of 15 give 15. Widening first keeps the subtraction clear of 32-bit
    // overflow.
    const qint64 breakLimit = qint64(model.M3) - model.Min_pause;

    // An absence paid in full and an empty pair are never late, whatever M3 and Min_pause say.
    if (u == 0) {
        *rule = CalcRule::BreakLatenessNothingUnpaid;
        return 0;
    }
    if (1 <= u && u <= breakLimit) {
        *rule = CalcRule::BreakLatenessBreak;
        return int(u);
    }
    if (breakLimit < u && u <= model.M6) {
        *rule = day.CDin_30 ? CalcRule::BreakLatenessLessShortLunch : CalcRule::BreakLatenessUpToM6;
        // A short lunch is not lateness in itself: 40 unpaid minutes with an unpaid lunch of 30
        // are 10 minutes late. Without CDin_30 all the minutes count.
        return int(day.CDin_30 ? u - u30 : u);
    }
    if (din60 + model.Thresh_dnr <= u && u <= din60 + 30) {
        *rule = CalcRule::BreakLatenessHourLunch;
        // Only the part past the lunch is late: 70 unpaid minutes against 60 give 10. More than 30
        // minutes past the lunch fits no rule and counts as 0.
        return int(u - din60);
    }
    *rule = CalcRule::BreakLatenessNoRuleFits;
    return 0;
}

// The same rule for a caller's own pair, without a trail entry; the return passed in must already
// be adjusted.
int PunchDayEngine::Retards(double adjustedReturn, double out) const {
    CalcRule rule{};
    return lateness(fromDays(adjustedReturn), fromDays(out), &rule);
}

PunchDayEngine::Premium PunchDayEngine::premium() const {
    const PunchDayRecord& day = *m_day;
    const ModelRecord& model = *m_model;
    // The segments, the last segment and the day total must already be in m_times;
    // CalculateHrsTrav fills them before it calls this.
    const Times& t = m_times;
    Premium p;
    if (!m_card->Cprime) {
        p.zeroRule = CalcRule::PremiumNotOnCard;
        return p;
    }
    // Qt gives weekday 0 for an invalid date, which would otherwise be taken for Sunday below.
    if (!day.Date_trav.isValid()) {
        p.zeroRule = CalcRule::PremiumNoDate;
        return p;
    }
    // Qt counts Monday as 1 and Sunday as 7, so the remainder turns Sunday into 0 and leaves the
    // other days as they are.
    const int weekday = day.Date_trav.dayOfWeek() % 7;  // Sunday first
    const double starts[7] = {model.Dim_deb, model.Lun_deb, model.Mar_deb, model.Mer_deb,
                              model.Jeu_deb, model.Ven_deb, model.Sam_deb};
    const double ends[7] = {model.Dim_fin, model.Lun_fin, model.Mar_fin, model.Mer_fin,
                            model.Jeu_fin, model.Ven_fin, model.Sam_fin};
    const double premiums[7] = {model.Dim_prm, model.Lun_prm, model.Mar_prm, model.Mer_prm,
                                model.Jeu_prm, model.Ven_prm, model.Sam_prm};
    // The premium is only tested for zero here; its amount plays no part in the time calculated.
    if (premiums[weekday] == 0) {
        p.zeroRule = CalcRule::PremiumNoneForWeekday;
        return p;
    }
    const Msecs from = fromDays(starts[weekday]);
    const Msecs to = fromDays(ends[weekday]);
    if (isEmpty(from) || isEmpty(to)) {
        p.zeroRule = CalcRule::PremiumEmptyWindow;
        return p;
    }
    const Msecs rs = t.roundedStart;
    const Msecs re = t.roundedEnd;
    // The first case is a day that ends before the window opens: 08:00 to 16:00 against 18:00 to
    // 23:00. The second is a window already closed at the start: 05:00 to 07:00 for the same day,
    // or 18:00 to 20:00 for a night from 22:00 to 06:00. Equal bounds skip the test.
    if (from != to &&
        ((from > rs && re <= from && re > rs) || (to <= rs && from < to && (re > to || from > re)))) {
        p.zeroRule = CalcRule::PremiumWindowMissed;
        return p;
    }
    premiumBefore(from, &p);
    premiumAfter(to, &p);
    // Subtracting from the total keeps the absences out without walking them again: a total of 8
    // hours with 2 before the window and 1 after it leaves 5.
    p.time = t.dayTotal - (p.before + p.after);
    return p;
}

// Worked time before the premium window opens (rule 3).
void PunchDayEngine::premiumBefore(Msecs from, Premium* p) const {
    const Times& t = m_times;
    const Msecs rs = t.roundedStart;
    const Msecs re = t.roundedEnd;
    const std::array<Msecs, 5> departures = outs();
    const std::array<Msecs, 5>& r = t.adjustedReturn;
    const std::array<Msecs, 5>& seg = t.segment;
    const Msecs all = seg[0] + seg[1] + seg[2] + seg[3] + seg[4];

    if (from <= rs) {
        p->before = 0;
        p->beforeRule = CalcRule::BeforeWindowNone;
    } else {
        Msecs sum = 0;  // segments before departure k
        bool found = false;
        // Looks for the stretch in which the window opens. With a start at 08:00, an absence from
        // 12:00 to 13:00 and a second departure at 17:00, a window from 14:00 has 4 hours before
        // the absence and 1 after it, so 5 hours come before the window.
        for (int k = 0; k < 4 && !found; ++k) {
            // Work resumes at the rounded start for the first segment and at the previous adjusted
            // return for the others.
            const Msecs resumed = k == 0 ? rs : r[k - 1];
            if (departures[k] >= from) {
                p->before = diffTime(from, resumed) + sum;
                p->beforeRule = CalcRule::BeforeWindowInSegment;
                found = true;
            } else if (sum += seg[k]; from <= r[k]) {
                // The condition above adds segment k to the sum before testing, and the sum keeps
                // it when the test fails, so the next turn starts with all earlier segments
                // counted.
                p->before = sum;
                p->beforeRule = CalcRule::BeforeWindowInAbsence;
                found = true;
            }
        }
        // The fifth absence stands outside the loop because the last segment follows it, which is
        // not part of the segment array. The sum holds the first four segments here.
        if (!found) {
            if (departures[4] >= from) {
                p->before = diffTime(from, r[3]) + sum;
                p->beforeRule = CalcRule::BeforeWindowInSegment5;
            } else if (from <= r[4]) {
                p->before = all;
                p->beforeRule = CalcRule::BeforeWindowInAbsence5;
            } else if (from > re) {
                // Serves a night whose end is earlier on the clock than its start: from 22:00 to
                // 06:00 without absences, a window opening at 23:00 has 1 hour before it.
                p->before = diffTime(from, rs);
                p->beforeRule = CalcRule::BeforeWindowAfterEnd;
            } else {
                p->before = diffTime(from, r[4]) + all;
                p->beforeRule = CalcRule::BeforeWindowInLastSegment;
            }
        }
    }
}

// Worked time after the premium window closes (rule 4).
void PunchDayEngine::premiumAfter(Msecs to, Premium* p) const {
    const Times& t = m_times;
    const Msecs rs = t.roundedStart;
    const Msecs re = t.roundedEnd;
    const std::array<Msecs, 5> departures = outs();
    const std::array<Msecs, 5>& r = t.adjustedReturn;
    const std::array<Msecs, 5>& seg = t.segment;
    const Msecs all = seg[0] + seg[1] + seg[2] + seg[3] + seg[4];

    // The time from the closing of the window to the rounded end, in whole hours and minutes. The
    // 24 hours carry an end after midnight: 06:00 against a closing at 23:00 is 30 - 23 = 7 hours.
    const Msecs afterEnd =
        ((hours(re) + (t.crossesMidnight ? 24 : 0) - hours(to)) * 60 + minutes(re) - minutes(to)) * kMinute;
    if (to < rs) {
        const bool lastOnly = to < re && rs > re;
        p->after = lastOnly ? t.lastSegment : 0;
        p->afterRule = lastOnly ? CalcRule::AfterWindowLastSegmentPastMidnight : CalcRule::AfterWindowNone;
    } else if (to == rs) {
        p->after = t.dayTotal;
        p->afterRule = CalcRule::AfterWindowWholeDay;
    } else {
        Msecs rest = all;  // segments after departure k, plus the last segment below
        bool found = false;
        for (int k = 0; k < 4 && !found; ++k) {
            // Segment k comes off before the tests, so the rest holds only what follows departure
            // k. A closing inside the segment then adds back just the part from the closing to the
            // departure.
            rest -= seg[k];
            if (departures[k] >= to) {
                p->after = diffTime(departures[k], to) + rest + t.lastSegment;
                p->afterRule = CalcRule::AfterWindowInSegment;
                found = true;
            } else if (to <= r[k]) {
                // The window closes during the absence, so only the segments after it count, with
                // no partial one.
                p->after = rest + t.lastSegment;
                p->afterRule = CalcRule::AfterWindowInAbsence;
                found = true;
            }
        }
        if (!found) {
            if (departures[4] >= to) {
                p->after = diffTime(departures[4], to) + t.lastSegment;
                p->afterRule = CalcRule::AfterWindowInSegment5;
            } else if (to <= r[4]) {
                p->after = t.lastSegment;
                p->afterRule = CalcRule::AfterWindowInAbsence5;
            } else if (to <= re) {
                p->after = afterEnd;
                p->afterRule = CalcRule::AfterWindowInLastSegment;
            } else if (re > rs) {
                p->after = 0;
                p->afterRule = CalcRule::AfterWindowAfterEnd;
            } else {
                // For an end past midnight the work goes on after the closing: a night from 22:00
                // to 06:00 with a window closing at 23:00 has 7 hours after it.
                p->after = afterEnd;
                p->afterRule = CalcRule::AfterWindowAfterEndPastMidnight;
            }
        }
    }
}

// Returns a fraction of a day, not decimal hours, and recalculates from the last totals without
// storing anything.
double PunchDayEngine::PrimeHours() const {
    return toDays(premium().time);
}

void PunchDayEngine::CalculateHrsTrav() {
    const PunchDayRecord& day = *m_day;
    Times& t = m_times;
    m_trail.clear(CalcTrail::Totals);

    const std::array<Msecs, 5> departures = outs();
    // The first segment starts at the rounded start and each later one at the adjusted return
    // before it, so paid absence time becomes part of the segment that follows.
    t.segment[0] = diffTime(departures[0], t.roundedStart);
    for (int k = 1; k < 5; ++k)
        t.segment[k] = diffTime(departures[k], t.adjustedReturn[k - 1]);
    const Msecs back = t.adjustedReturn[4];
    // Taken from whole hours and minutes, with 24 hours added past midnight. When the fifth pair
    // is 00:00, the end's full clock time is counted here, 16 hours for an end at 16:00, and the
    // start enters the total through the first segment.
    t.lastSegment = ((hours(t.roundedEnd) + (t.crossesMidnight ? 24 : 0) - hours(back)) * 60 +
                     minutes(t.roundedEnd) - minutes(back)) *
                    kMinute;
    // Min_extra is part of the total, so it reaches both the worked hours and the premium
    // calculation.
    t.dayTotal = qint64(day.Min_extra) * kMinute + t.segment[0] + t.segment[1] + t.segment[2] + t.segment[3] +
                 t.segment[4] + t.lastSegment;
    for (int k = 0; k < 5; ++k)
        m_working.segment[k] = toDays(t.segment[k]);
    m_working.lastSegment = toDays(t.lastSegment);
    m_working.dayTotal = toDays(t.dayTotal);
    m_trail.add(CalcTrail::Totals, CalcValue::DayTotal, 0, m_working.dayTotal, CalcRule::DayTotalSum);

    PunchDayResults& res = m_results;
    res.workedHours = decimalTime(t.dayTotal);
    // The conversion leaves Hrs_trav empty on a day without an end punch; the others always store it.
    res.hrsTravWritten = m_variant != CalcVariant::Conversion || !isEmpty(fromDays(day.Fin_jour));
    m_trail.add(CalcTrail::Totals, CalcValue::WorkedHours, 0, res.workedHours,
                res.hrsTravWritten ? CalcRule::WorkedHoursStored : CalcRule::WorkedHoursNotStored);

    CalcRule rule{};
    // The rule variable is reused by each call, so every decision must be recorded before the next
    // call overwrites it.
    res.entryLateness = entryLateness(&rule);
    m_trail.add(CalcTrail::Totals, CalcValue::EntryLateness, 0, res.entryLateness, rule);

    res.lateAbsences = 0;
    for (int k = 0; k < 5; ++k) {
        res.breakLateness[k] = lateness(t.adjustedReturn[k], departures[k], &rule);
        if (res.breakLateness[k] > 0)
            ++res.lateAbsences;
        m_trail.add(CalcTrail::Totals, CalcValue::BreakLateness, k + 1, res.breakLateness[k], rule);
    }
    m_trail.add(CalcTrail::Totals, CalcValue::LateAbsences, 0, res.lateAbsences,
                CalcRule::LateAbsencesCounted);

    // Must follow the segments and the total above, which premium() reads back from m_times.
    const Premium p = premium();
    if (p.zeroRule) {
        m_trail.add(CalcTrail::Totals, CalcValue::PremiumTime, 0, 0, *p.zeroRule);
    } else {
        m_trail.add(CalcTrail::Totals, CalcValue::TimeBeforeWindow, 0, toDays(p.before), p.beforeRule);
        m_trail.add(CalcTrail::Totals, CalcValue::TimeAfterWindow, 0, toDays(p.after), p.afterRule);
        m_trail.add(CalcTrail::Totals, CalcValue::PremiumTime, 0, toDays(p.time),
                    CalcRule::PremiumTimeWithinWindow);
    }
    res.premiumTime = toDays(p.time);
    // premiumTime keeps the value as calculated, while the hours to store are held at 0 when it is
    // not positive.
    res.premiumHours = p.time > 0 ? decimalTime(p.time) : 0;
    res.hrsPrimeWritten = p.time > 0 || m_variant != CalcVariant::Conversion;
    m_trail.add(CalcTrail::Totals, CalcValue::PremiumHours, 0, res.premiumHours,
                p.time > 0            ? CalcRule::PremiumHoursStored
                : res.hrsPrimeWritten ? CalcRule::PremiumHoursZero
                                      : CalcRule::PremiumHoursLeftAsIs);
    recordResults();
}

// Explains in the trail whether the two records will be written; it does not build them. Its
// conditions repeat those of tardinessRecordFor and deptHoursRecord and must change together with
// them.
void PunchDayEngine::recordResults() {
    if (!m_trail.isEnabled())
        return;
    const PunchDayResults& res = m_results;
    // Several reasons can hold at once, but the trail names only the first: a late absence, then
    // the entry lateness, then a missing punch.
    CalcRule rule = CalcRule::TardinessNone;
    if (res.lateAbsences >= 1)
        rule = CalcRule::TardinessLateAbsence;
    else if (res.entryLateness >= 1)
        rule = CalcRule::TardinessEntryLateness;
    else if (m_day->Pcn_manque >= 1)
        rule = CalcRule::TardinessMissingPunch;
    const bool tardiness = res.lateAbsences >= 1 || res.entryLateness >= 1 || m_day->Pcn_manque >= 1;
    m_trail.add(CalcTrail::Totals, CalcValue::TardinessRecord, 0, tardiness ? 1 : 0, rule);

    const bool hours = res.hrsTravWritten && res.workedHours > 0;
    rule = hours                 ? CalcRule::DeptHoursWritten
           : !res.hrsTravWritten ? CalcRule::DeptHoursNotStored
                                 : CalcRule::DeptHoursZero;
    m_trail.add(CalcTrail::Totals, CalcValue::DeptHoursRecord, 0, hours ? 1 : 0, rule);
}

// --- Records written by the callers ------------------------------------------------------------

std::optional<TardinessRecord> PunchDayEngine::tardinessRecordFor(const PunchDayRecord& day,
                                                                  const CardRecord* card, int entryLateness,
                                                                  const std::array<int, 5>& breakLateness) {
    // Works from its arguments alone, not from the engine's last results. Latenesses of 5, 0, 12,
    // 0 and 0 give a count of 2 and a sum of 17.
    qint32 late = 0;
    qint32 sum = 0;
    for (int value : breakLateness) {
        sum += value;
        if (value > 0)
            ++late;
    }
    // One reason is enough for a record, so a day with a missing punch gets one even if all its
    // minutes are 0.
    if (late < 1 && entryLateness < 1 && day.Pcn_manque < 1)
        return std::nullopt;
    // Without a card the record is still written, with empty names.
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
    // Written as a negated test so that a value that is not a number is refused along with zero
    // and negative hours.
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

// Joins the current context with the results of the last evaluation, so evaluate must have run
// since setContext; otherwise one day's lateness would be filed under another.
std::optional<TardinessRecord> PunchDayEngine::tardinessRecord() const {
    return tardinessRecordFor(*m_day, m_card, m_results.entryLateness, m_results.breakLateness);
}

std::optional<DeptHoursRecord> PunchDayEngine::deptHoursRecord() const {
    // When the worked hours are not stored with the day, no department hours are written either,
    // even if a positive figure was calculated.
    if (!m_results.hrsTravWritten)
        return std::nullopt;
    return deptHoursRecordFor(*m_day, m_results.workedHours);
}

}  // namespace chronodex::calc
