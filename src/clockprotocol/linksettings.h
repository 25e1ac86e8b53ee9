#pragma once

#include <QString>
#include <QStringList>

namespace chronodex::clock {

struct ClockRecord;

// Which program serves the clocks: their port names and archive file names differ.
enum class PollProgramKind {
    MainProgram,  // ports "COM1" ... "COM8"
    PollProgram,  // ports "Com1" ... "Com4", the names of its own port list
};

// Line settings of the clock being served, filled from its clock record.
struct LinkSettings {
    int port = 0;        // 0 = COM1
    int baudCode = 0;    // 1 = 300 ... 5 = 9600
    int parityCode = 0;  // 0 none, 1 odd, 2 even
    int dataBits = 0;    // 6, 7 or 8
    int stopCode = 0;    // 0 = 1, 1 = 1.5, 2 = 2 stop bits
    char flow = 0;       // 'N', 'H', 'S'
};

// Overwrites the settings that the record names; a text that matches no choice leaves its
// setting as it was and is listed in `invalidFields` as `Field = "text"`.
// Port names compare without regard to case.
void mapClockRecord(const ClockRecord& clock, PollProgramKind kind, LinkSettings& settings,
                    QStringList* invalidFields = nullptr);

}  // namespace chronodex::clock
