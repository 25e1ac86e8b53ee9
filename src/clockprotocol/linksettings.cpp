/*
 * Translates the texts of a clock record into the numeric codes of LinkSettings, each by its
 * position in a list of choices. The order of those lists is therefore part of the result.
 */
#include "linksettings.h"

#include "clockrecord.h"

namespace chronodex::clock {

namespace {

// Index of `text` among `choices` (exact comparison), or -1.
int choiceIndex(const QString& text, const QStringList& choices) {
    return static_cast<int>(choices.indexOf(text));
}

// Calls apply only for a known text; otherwise the setting keeps its value and the field is listed
// if the caller passed a list.
template <typename Apply>
void mapField(const char* field, const QString& text, const QStringList& choices, Apply apply,
              QStringList* invalid) {
    const int index = choiceIndex(text, choices);
    if (index >= 0)
        apply(index);
    else if (invalid)
        invalid->append(QStringLiteral("%1 = \"%2\"").arg(QLatin1String(field), text));
}

}  // namespace

void mapClockRecord(const ClockRecord& clock, PollProgramKind kind, LinkSettings& settings,
                    QStringList* invalidFields) {
    const int portCount = kind == PollProgramKind::MainProgram ? 8 : 4;
    QStringList ports;
    for (int i = 1; i <= portCount; ++i)
        ports << QStringLiteral("COM%1").arg(i);
    // "Com3" becomes "COM3", index 2, so port 2. For the poll program "COM5" is not among the
    // choices.
    mapField(
        "Port", clock.Port.toUpper(), ports, [&](int i) { settings.port = i; }, invalidFields);
    // "9600" has index 4 and gives code 5.
    mapField(
        "Baud", clock.Baud, {"300", "1200", "2400", "4800", "9600"},
        [&](int i) { settings.baudCode = i + 1; }, invalidFields);
    mapField(
        "Parity", clock.Parity, {"None", "Odd", "Even"}, [&](int i) { settings.parityCode = i; },
        invalidFields);
    // "7" has index 1 and gives 7 data bits.
    mapField(
        "Word_len", clock.Word_len, {"6", "7", "8"}, [&](int i) { settings.dataBits = i + 6; },
        invalidFields);
    mapField(
        "Stop_bit", clock.Stop_bit, {"1", "1.5", "2"}, [&](int i) { settings.stopCode = i; }, invalidFields);
    // The index picks a letter: "Hardware" is 1 and gives 'H'.
    mapField(
        "Flow", clock.Flow, {"None", "Hardware", "Software"}, [&](int i) { settings.flow = "NHS"[i]; },
        invalidFields);
}

}  // namespace chronodex::clock
