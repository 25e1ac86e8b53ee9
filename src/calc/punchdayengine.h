#pragma once

#include <QList>

#include <array>
#include <optional>

#include "calc/calcrule.h"
#include "calc/calctrail.h"
#include "calc/calcvariant.h"
#include "calc/cardrecord.h"
#include "calc/depthoursrecord.h"
#include "calc/modelrecord.h"
#include "calc/punchdayrecord.h"
#include "calc/punchdayresults.h"
#include "calc/punchdayworking.h"
#include "calc/tardinessrecord.h"
#include "calc/timevalue.h"

namespace chronodex::calc {

// Applies a model's rules to one punch day: rounds the start and the end, decides how much of
// each absence is paid, adds the work segments up, and derives the lateness and premium time.
// It records which rule decided each value, so that a clerk can be told why a day came out so.
//
// A full evaluation runs CalculateDebJour, CalculateFinJour, CalculatePauseDiner and
// CalculateHrsTrav in this order. The editing window re-runs only the steps whose inputs changed,
// always followed by CalculateHrsTrav; the working values of the other steps stay as they were.
class PunchDayEngine {
public:
    explicit PunchDayEngine(CalcVariant variant = CalcVariant::Conversion);

    CalcVariant variant() const { return m_variant; }
    void setVariant(CalcVariant variant) { m_variant = variant; }

    // Recording the trail costs little; callers that never show it may turn it off.
    bool trailEnabled() const { return m_trail.isEnabled(); }
    void setTrailEnabled(bool enabled);

    // The engine views the records, it does not copy them: they must outlive the evaluation, and
    // a caller that changes a field re-runs the steps that read it. A null model or card reads as
    // a record of zeros, false and 00:00.
    void setContext(const PunchDayRecord& day, const ModelRecord* model, const CardRecord* card);
    void setContext(PunchDayRecord&&, const ModelRecord*, const CardRecord*) = delete;

    // The full evaluation on the current context, or on a new one.
    void evaluate();
    void evaluate(const PunchDayRecord& day, const ModelRecord* model, const CardRecord* card);
    void evaluate(PunchDayRecord&&, const ModelRecord*, const CardRecord*) = delete;

    // Time functions on fractions of a day, read with millisecond rounding.
    static int Minutes(double t);
    static int Hours(double t);
    static int MinutesInTime(double t);
    static double DiffTime(double a, double b);
    static int MinutesDiffTime(double a, double b);
    static double DecimalTime(double t);

    // The calculation steps, on the current context.
    void CalculateDebJour();
    void CalculateFinJour();
    double CalculateInOut(double out, double in) const;
    void CalculatePauseDiner();
    void CalculateHrsTrav();
    int Retards(double adjustedReturn, double out) const;
    double PrimeHours() const;

    const PunchDayWorking& working() const { return m_working; }
    const PunchDayResults& results() const { return m_results; }
    QList<TrailEntry> trail() const { return m_trail.entries(); }

    // The records that the callers write for the evaluated day; empty when none is written.
    std::optional<TardinessRecord> tardinessRecord() const;
    std::optional<DeptHoursRecord> deptHoursRecord() const;

    // The same records from given values, for a caller that decides the worked hours itself.
    static std::optional<TardinessRecord> tardinessRecordFor(const PunchDayRecord& day,
                                                             const CardRecord* card, int entryLateness,
                                                             const std::array<int, 5>& breakLateness);
    static std::optional<DeptHoursRecord> deptHoursRecordFor(const PunchDayRecord& day, double hrsTrav);

private:
    using Msecs = TimeValue::Msecs;

    // Times of the current evaluation in milliseconds; the public working values mirror them.
    struct Times {
        Msecs effectiveStart = 0;
        Msecs roundedStart = 0;
        Msecs effectiveEnd = 0;
        Msecs roundedEnd = 0;
        bool crossesMidnight = false;
        std::array<Msecs, 5> adjustedReturn{};
        std::array<Msecs, 5> segment{};
        Msecs lastSegment = 0;
        Msecs dayTotal = 0;
    };

    struct Premium {
        Msecs time = 0;
        Msecs before = 0;
        Msecs after = 0;
        std::optional<CalcRule> zeroRule;  // set when a rule makes the premium 0 outright
        CalcRule beforeRule{};
        CalcRule afterRule{};
    };

    // The values the start-of-day roundings share (CalculateDebJour); one rounding per mode.
    struct StartPoint {
        Msecs start;              // effective start
        qint64 punchedMinute;     // minute of the punched start Deb_jour
        qint64 startMinute;       // minute of the effective start
        qint64 tolerance;         // Thresh_deb
        qint64 quarterThreshold;  // q: Thresh_tot in mode "Q" when set, else 15
        qint64 offset;            // punched-start offset
        Msecs credit;             // start allowance
        bool payTolerance;        // CPs_deb
        qint64 penalty;           // Au_deb
        Msecs at(qint64 x) const { return TimeValue::mark(start, x); }
    };
    qint64 startAllowance(char mode, qint64 punchedMinute, qint64 quarterThreshold, CalcRule* rule) const;
    Msecs roundStartToHour(const StartPoint& p, CalcRule* rule) const;
    Msecs roundStartToHalfHour(const StartPoint& p, CalcRule* rule) const;
    Msecs roundStartToQuarter(const StartPoint& p, CalcRule* rule) const;
    Msecs roundStartByPeriods(const StartPoint& p, CalcRule* rule) const;

    std::array<Msecs, 5> outs() const;
    std::array<Msecs, 5> ins() const;
    Msecs adjustReturn(Msecs out, Msecs in, CalcRule* rule) const;
    int lateness(Msecs adjustedReturn, Msecs out, CalcRule* rule) const;
    int entryLateness(CalcRule* rule) const;
    Premium premium() const;
    void premiumBefore(Msecs from, Premium* p) const;
    void premiumAfter(Msecs to, Premium* p) const;
    void recordResults();

    CalcVariant m_variant;
    const PunchDayRecord* m_day;
    const ModelRecord* m_model;
    const CardRecord* m_card;
    Times m_times;
    PunchDayWorking m_working;
    PunchDayResults m_results;
    CalcTrail m_trail;
};

}  // namespace chronodex::calc
