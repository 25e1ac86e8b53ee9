/*
 * Turns the recorded decisions of a day calculation into readable text and an ordered list. An
 * entry carries a bare double, so unit() first classifies the value, shown() then picks the
 * matching formatter, and name() supplies the label. CalcTrail keeps its entries in one fixed
 * array sliced by section; a count per section tells how much of each slice is current, and size()
 * and entries() rely on those counts alone.
 */
#include "calctrail.h"

#include "timevalue.h"

namespace chronodex::calc {

// The unit follows from the kind of value, not from the number stored. The switch has no default,
// so a compiler that checks enum switches can report a newly added CalcValue; until it gets a
// case, the final return shows it as a whole count.
CalcUnit TrailEntry::unit() const {
    switch (value) {
        case CalcValue::Model:
        case CalcValue::Card:
        case CalcValue::CrossesMidnight:
        case CalcValue::TardinessRecord:
        case CalcValue::DeptHoursRecord:
            return CalcUnit::Flag;
        case CalcValue::EffectiveStart:
        case CalcValue::RoundedStart:
        case CalcValue::EffectiveEnd:
        case CalcValue::RoundedEnd:
        case CalcValue::AdjustedReturn:
            return CalcUnit::Time;
        case CalcValue::DayTotal:
        case CalcValue::TimeBeforeWindow:
        case CalcValue::TimeAfterWindow:
        case CalcValue::PremiumTime:
            return CalcUnit::Duration;
        case CalcValue::PunchedStartOffset:
        case CalcValue::QuarterThreshold:
        case CalcValue::StartAllowance:
        case CalcValue::EntryLateness:
        case CalcValue::BreakLateness:
            return CalcUnit::Minutes;
        case CalcValue::LateAbsences:
            return CalcUnit::Count;
        case CalcValue::WorkedHours:
        case CalcValue::PremiumHours:
            return CalcUnit::Hours;
    }
    return CalcUnit::Count;
}

QString TrailEntry::name() const {
    const char* text = "";
    switch (value) {
        case CalcValue::Model:
            text = "model";
            break;
        case CalcValue::Card:
            text = "card";
            break;
        case CalcValue::EffectiveStart:
            text = "effective start";
            break;
        case CalcValue::PunchedStartOffset:
            text = "punched-start offset";
            break;
        case CalcValue::QuarterThreshold:
            text = "quarter threshold";
            break;
        case CalcValue::StartAllowance:
            text = "start allowance";
            break;
        case CalcValue::RoundedStart:
            text = "rounded start";
            break;
        case CalcValue::EffectiveEnd:
            text = "effective end";
            break;
        case CalcValue::RoundedEnd:
            text = "rounded end";
            break;
        case CalcValue::CrossesMidnight:
            text = "crosses midnight";
            break;
        case CalcValue::AdjustedReturn:
            text = "adjusted return";
            break;
        case CalcValue::DayTotal:
            text = "day total";
            break;
        case CalcValue::WorkedHours:
            text = "worked hours";
            break;
        case CalcValue::EntryLateness:
            text = "entry lateness";
            break;
        case CalcValue::BreakLateness:
            text = "break lateness";
            break;
        case CalcValue::LateAbsences:
            text = "late absences";
            break;
        case CalcValue::TimeBeforeWindow:
            text = "time before premium window";
            break;
        case CalcValue::TimeAfterWindow:
            text = "time after premium window";
            break;
        case CalcValue::PremiumTime:
            text = "premium time";
            break;
        case CalcValue::PremiumHours:
            text = "premium hours";
            break;
        case CalcValue::TardinessRecord:
            text = "tardiness record";
            break;
        case CalcValue::DeptHoursRecord:
            text = "department-hours record";
            break;
    }
    QString result = QString::fromLatin1(text);
    // Index 0 marks a value that is not kept per absence and adds no number; index 3 turns
    // "adjusted return" into "adjusted return 3".
    if (index > 0)
        result += QLatin1Char(' ') + QString::number(index);
    return result;
}

namespace {

// Pads to at least two characters and cuts nothing: 5 gives "05", 125 stays "125".
QString twoDigits(qint64 v) {
    return QString::number(v).rightJustified(2, QLatin1Char('0'));
}

}  // namespace

// Splits the value into a time of day and whole days: 1.34375 days is 32 h 15 min, so tod is
// 08:15, wholeDays is 1 and the text reads "08:15 +1d".
QString calcTimeText(double days) {
    using namespace TimeValue;
    const Msecs t = fromDays(days);
    const Msecs tod = timeOfDay(t);
    QString text = twoDigits(tod / kHour) + QLatin1Char(':') + twoDigits(tod / kMinute % 60);
    if (tod % kMinute != 0)
        text += QLatin1Char(':') + twoDigits(tod / 1000 % 60);
    const qint64 wholeDays = (t - tod) / kDay;
    // A positive count needs its plus sign added; a negative one prints its own minus.
    if (wholeDays != 0)
        text += QStringLiteral(" %1%2d").arg(wholeDays > 0 ? "+" : "").arg(wholeDays);
    return text;
}

QString calcDurationText(double days) {
    using namespace TimeValue;
    const Msecs t = fromDays(days);
    // The sign is taken off before dividing because integer division rounds towards zero: -30
    // minutes would give 0 hours and lose its minus, where this way the text starts with "-0:30".
    const Msecs magnitude = t < 0 ? -t : t;
    QString text = QString::fromLatin1(t < 0 ? "-" : "") + QString::number(magnitude / kHour) +
                   QLatin1Char(':') + twoDigits(magnitude / kMinute % 60);
    // Outside 0 to 24 hours the total and the clock reading differ, so both appear: 1.25 days
    // gives "30:00 (reads 06:00)".
    if (t < 0 || t >= kDay)
        text +=
            QStringLiteral(" (reads %1)").arg(twoDigits(hours(t)) + QLatin1Char(':') + twoDigits(minutes(t)));
    return text;
}

QString TrailEntry::shown() const {
    switch (unit()) {
        case CalcUnit::Time:
            return calcTimeText(decided);
        case CalcUnit::Duration:
            return calcDurationText(decided);
        case CalcUnit::Minutes:
            return QString::number(qint64(decided)) + QStringLiteral(" min");
        case CalcUnit::Count:
            return QString::number(qint64(decided));
        case CalcUnit::Flag:
            return decided != 0 ? QStringLiteral("yes") : QStringLiteral("no");
        case CalcUnit::Hours:
            return QString::number(decided, 'f', 2);
    }
    return QString();
}

int CalcTrail::size() const {
    int n = 0;
    for (quint8 c : m_count)
        n += c;
    return n;
}

QList<TrailEntry> CalcTrail::entries() const {
    QList<TrailEntry> list;
    list.reserve(size());
    // Only the first m_count[s] slots of a section are read, since clearing resets the count and
    // leaves old entries in the array. The third absence, for example, sits at offset 10 + 2 =
    // slot 12.
    for (int s = 0; s < SectionCount; ++s)
        for (int i = 0; i < m_count[s]; ++i)
            list.append(m_entries[kOffset[s] + i]);
    return list;
}

}  // namespace chronodex::calc
