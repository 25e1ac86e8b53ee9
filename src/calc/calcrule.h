#pragma once

#include <QtGlobal>

#include <span>

namespace chronodex::calc {

// The rules that decide the values of a punch day, one id per outcome. The engine records the id;
// its sentence, in French for the clerk and in English for the command line, comes from one table,
// so that a rule and its two texts cannot drift apart.
enum class CalcRule : quint8 {
    // What is missing from the context.
    NoModel,
    NoCard,

    // The effective start.
    EffectiveStartPunched,
    EffectiveStartScheduled,

    // The punched-start offset.
    StartOffsetNotPunched,
    StartOffsetRemainder,
    StartOffsetRemainderPlus15,

    // The quarter threshold q.
    QuarterThresholdDefault,
    QuarterThresholdCustom,

    // The rounded start, whatever the mode.
    RoundedStartModeN,
    RoundedStartUnknownMode,

    // The start allowance.
    AllowanceQuarterToHour,
    AllowanceQuarterBeforeQ,
    AllowanceQuarterPast30,
    AllowanceQuarterToHalf,
    AllowanceHalfBefore30,
    AllowanceHalfToHour,
    AllowanceHourToHour,
    AllowancePeriodsToQuarter,
    AllowanceNone,

    // The rounded start in mode "H".
    StartHourNextHour,
    StartHourTheHour,

    // The rounded start in mode "D".
    StartHalfProfileEffective,
    StartHalfProfileHour,
    StartHalfEffective,
    StartHalfTheHour,
    StartHalfNextHour,

    // The rounded start in mode "Q".
    StartQuarterPaidTolerance,
    StartQuarterWithinTolerance,
    StartQuarterBeforeQ,
    StartQuarterHalfMark,
    StartQuarterPast30Effective,
    StartQuarterAfterHalf,
    StartQuarterPlus15,
    StartQuarterNextHour,

    // The rounded start in mode "P".
    StartPeriodsPaidTolerance,
    StartPeriodsWithinTolerance,
    StartPeriodsBeforeLow,
    StartPeriodsMark15,
    StartPeriodsPaidAt15,
    StartPeriodsWithinAt15,
    StartPeriodsBefore15Low,
    StartPeriodsMark30,
    StartPeriodsPaidAt30,
    StartPeriodsWithinAt30,
    StartPeriodsBefore30Low,
    StartPeriodsMark45,
    StartPeriodsPaidAt45,
    StartPeriodsWithinAt45,
    StartPeriodsBefore45Low,
    StartPeriodsNextHour,
    StartPeriodsPastLastPeriod,

    // The effective end.
    EffectiveEndPunched,
    EffectiveEndScheduled,

    // The rounded end.
    RoundedEndModeN,
    EndAfterMinApToMidnight,
    EndAfterMinApToNextMark,
    EndAfterMinApMarkPlusMinAp,
    EndWithinMinApPaid,
    EndWithinMinApMarkPlusMinAp,
    EndMinApUnknownMode,
    EndToLowerMark,
    EndToMidnight,
    EndToNextMark,
    EndOddStep,
    EndNoPenalty,
    EndMarkPlusPenalty,

    // Whether the day crosses midnight.
    CrossesMidnightNoEnd,
    CrossesMidnightYes,
    CrossesMidnightNo,

    // The adjusted return of an absence.
    ReturnNoPause,
    ReturnPaidInFull,
    ReturnBreakPaidTolerance,
    ReturnBreakNoPenalty,
    ReturnBreakPaidToleranceNoPenalty,
    ReturnBreakPenalty,
    ReturnShortLunchPaid,
    ReturnShortLunch,
    ReturnShortLunchOverrunPaidTolerance,
    ReturnShortLunchOverrunNoPenalty,
    ReturnShortLunchOverrunPenalty,
    ReturnHourLunchPaid,
    ReturnHourLunch,
    ReturnPunchedLunchLessPaidHour,
    ReturnPunchedLunch,
    ReturnHourLunchOverrun15,
    ReturnHourLunchOverrun31,
    ReturnNoRuleFits,

    // The entry lateness.
    EntryLatenessModeN,
    EntryLatenessNotComputed,
    EntryLatenessByHand,
    EntryLatenessPeriodsOnTime,
    EntryLatenessPeriodsLate,
    EntryLatenessPeriodsPastThreshold,
    EntryLatenessQuarterBeforeQ,
    EntryLatenessQuarterOnTime,
    EntryLatenessQuarterAfterHalfAuthorising,
    EntryLatenessQuarterAfterHalf,
    EntryLatenessQuarterPastLastLimit,
    EntryLatenessHalfOnTime,
    EntryLatenessHalfPast30,
    EntryLatenessHalfLate,
    EntryLatenessUnknownMode,

    // The lateness of an absence.
    BreakLatenessNothingUnpaid,
    BreakLatenessBreak,
    BreakLatenessLessShortLunch,
    BreakLatenessUpToM6,
    BreakLatenessHourLunch,
    BreakLatenessNoRuleFits,

    // A premium of 0 outright.
    PremiumNotOnCard,
    PremiumNoDate,
    PremiumNoneForWeekday,
    PremiumEmptyWindow,
    PremiumWindowMissed,

    // The worked time before the premium window.
    BeforeWindowNone,
    BeforeWindowInSegment,
    BeforeWindowInAbsence,
    BeforeWindowInSegment5,
    BeforeWindowInAbsence5,
    BeforeWindowAfterEnd,
    BeforeWindowInLastSegment,

    // The worked time after the premium window.
    AfterWindowLastSegmentPastMidnight,
    AfterWindowNone,
    AfterWindowWholeDay,
    AfterWindowInSegment,
    AfterWindowInAbsence,
    AfterWindowInSegment5,
    AfterWindowInAbsence5,
    AfterWindowInLastSegment,
    AfterWindowAfterEnd,
    AfterWindowAfterEndPastMidnight,

    // The totals.
    DayTotalSum,
    WorkedHoursStored,
    WorkedHoursNotStored,
    LateAbsencesCounted,
    PremiumTimeWithinWindow,
    PremiumHoursStored,
    PremiumHoursZero,
    PremiumHoursLeftAsIs,

    // The records written for the day.
    TardinessNone,
    TardinessLateAbsence,
    TardinessEntryLateness,
    TardinessMissingPunch,
    DeptHoursWritten,
    DeptHoursNotStored,
    DeptHoursZero,
};

// DeptHoursZero is the last id; the table checks, when it compiles, that it has one row per id.
inline constexpr int kCalcRuleCount = int(CalcRule::DeptHoursZero) + 1;

struct CalcRuleText {
    CalcRule id;
    const char* name;    // the id's own name, stable for JSON readers: "StartQuarterBeforeQ"
    const char* french;  // UTF-8
    const char* english;
};

// Every rule, in the order of the ids.
std::span<const CalcRuleText> calcRuleTexts();
const CalcRuleText& calcRuleText(CalcRule id);

}  // namespace chronodex::calc
