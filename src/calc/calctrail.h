#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <array>

#include "calc/calcrule.h"

namespace chronodex::calc {

// The values whose decisions the engine explains.
enum class CalcValue : quint8 {
    Model,
    Card,
    EffectiveStart,
    PunchedStartOffset,
    QuarterThreshold,
    StartAllowance,
    RoundedStart,
    EffectiveEnd,
    RoundedEnd,
    CrossesMidnight,
    AdjustedReturn,
    DayTotal,
    WorkedHours,
    EntryLateness,
    BreakLateness,
    LateAbsences,
    TimeBeforeWindow,
    TimeAfterWindow,
    PremiumTime,
    PremiumHours,
    TardinessRecord,
    DeptHoursRecord,
};

// How a decided value reads: a time of day or a duration (fractions of a day), whole minutes,
// a count, a yes/no, or decimal hours.
enum class CalcUnit { Time, Duration, Minutes, Count, Flag, Hours };

// One decision: which value, the rule that decided it and the value decided. The rule is an id
// into the table of rule texts, so that recording a decision never allocates; the three small
// fields share the first eight bytes.
struct TrailEntry {
    CalcValue value;
    quint8 index;  // 1 to 5 for the values kept per absence, else 0
    CalcRule rule;
    double decided;

    CalcUnit unit() const;
    QString name() const;   // "rounded start", "adjusted return 3"
    QString shown() const;  // "08:15", "5 min", "yes", "7.83"
};

// A time of day as "hh:mm" (":ss" when it has seconds), with " +1d" for the whole days it carries.
QString calcTimeText(double days);
// A duration as total "h:mm", with what it reads as once whole days are dropped.
QString calcDurationText(double days);

// The decisions of the last evaluation, held in fixed slots per calculation step so that
// re-running one step replaces only that step's decisions.
class CalcTrail {
public:
    enum Section { Context, Start, End, Absences, Totals, SectionCount };

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }

    void clear(Section section) { m_count[section] = 0; }
    void clearAll() { m_count.fill(0); }

    void add(Section section, CalcValue value, int index, double decided, CalcRule rule) {
        if (!m_enabled)
            return;
        quint8& n = m_count[section];
        if (n < kCapacity[section])
            m_entries[kOffset[section] + n++] = {value, quint8(index), rule, decided};
    }

    int size() const;
    // In calculation order: context, start, end, absences, totals.
    QList<TrailEntry> entries() const;

private:
    static constexpr std::array<quint8, SectionCount> kCapacity = {2, 5, 3, 5, 17};
    static constexpr std::array<quint8, SectionCount> kOffset = {0, 2, 7, 10, 15};
    static constexpr int kTotal = 32;

    bool m_enabled = true;
    std::array<quint8, SectionCount> m_count{};
    std::array<TrailEntry, kTotal> m_entries{};
};

}  // namespace chronodex::calc
