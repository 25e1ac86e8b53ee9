#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QChar>
#include <QString>
#include <array>

#include "tables/importrow.h"

namespace chronodex::import {

// One line of a punch data file: 14 fields in double quotes joined by commas (the polling
// session's format). Cutting finds the fields by their commas; converting reads them into an
// Import.DB row the way the polling session fills it, so that a re-imported file meets its own
// rows as duplicates: the date yymmdd is always 2000 + yy, month, day (whatever date format the
// installation shows dates in), the time hhmm is hh:mm:00, empty fields 7, 9 and 11 count as 0.
class DataFileLine {
public:
    static constexpr int kFieldCount = 14;
    // The texts between the quotes, as views into the line they were cut from.
    using Fields = std::array<QByteArrayView, kFieldCount>;

    enum class Outcome {
        Row,        // every field converted
        NotALine,   // not 14 quoted fields joined by commas
        BadKey,     // a key field (3, 4, 5, 8, 11) cannot be converted: the import stops here
        BadNonKey,  // another field cannot be converted or does not fit: the line is skipped
    };

    // Cuts `line` (without its line end); false when it is not 14 quoted fields, and then
    // `fields` holds nothing of use.
    static bool cut(QByteArrayView line, Fields* fields);
    // Why a line that cut() refuses is no punch data line: too few or too many fields, a field
    // not in quotes, a quote or comma inside a field.
    static QString cutProblem(QByteArrayView line);

    // Converts cut fields into `row`, which holds nothing of use unless the outcome is Row.
    // `error` names the field and the text that could not be converted.
    static Outcome convert(const Fields& fields, tables::ImportRow* row, QString* error);

    // The line of "Reject.dat" for a refused line: field 3, field 8, the date as day, month and
    // two-digit year joined by `dateSeparator`, the time as hh:mm:00, and the code value, joined
    // by two spaces.
    static QByteArray rejectLine(const Fields& fields, QChar dateSeparator);

    // "dd/mm/yy @ hh:mm" of a line's date and time fields, as the import window shows the first
    // and last punch of a file; empty when the line cannot be cut.
    static QString previewText(const Fields& fields);
};

}  // namespace chronodex::import
