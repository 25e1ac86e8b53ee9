/*
 * Turns the texts of a search over Import.DB into one condition, built clause by clause and joined
 * with "and". Each text that takes part is converted to its field's type, and the first that
 * cannot be converted ends the work with a message. They are tried in the order branch, date,
 * card, time.
 */
#include "importsearch.h"

#include <QDate>

#include "calc/timevalue.h"

namespace chronodex::import {

namespace {

// False for an empty text, letters, a fraction or a number beyond an int; " 12 " gives 12, and a
// minus sign is accepted.
bool wholeNumber(const QString& text, int* value) {
    bool ok = false;
    *value = text.trimmed().toInt(&ok);
    return ok;
}

// The day 01, month 01, two-digit year 01 of the date format: 1 January 2001.
const QDate kEarliest(2001, 1, 1);

// Times are stored as fractions of a day: a second either side finds the stored value whatever
// rounding made it.
const double kHalfSecond = calc::TimeValue::toDays(500);

}  // namespace

// `out` is written only at the end, so a refused text leaves the caller's condition as it was.
// `error` must not be null: a refusal writes to it unchecked.
bool ImportSearch::condition(const db::DateFormat& dateFormat, db::Condition* out, QString* error) const {
    using db::Condition;
    Condition c = Condition::compare(QStringLiteral("Num_succ"), Condition::Op::Ge, 0);
    if (branch) {
        int value = 0;
        if (!wholeNumber(*branch, &value)) {
            *error = QStringLiteral("« %1 » n'est pas un numéro de succursale.").arg(*branch);
            return false;
        }
        // Replaces the opening clause instead of joining it: "12" gives Num_succ = 12 without
        // Num_succ >= 0 beside it.
        c = Condition::eq(QStringLiteral("Num_succ"), value);
    }
    if (date) {
        const QDate value = dateFormat.parseDate(date->trimmed());
        if (!value.isValid()) {
            *error = QStringLiteral("« %1 » n'est pas une date au format %2.")
                         .arg(*date, dateFormat.shortDatePattern());
            return false;
        }
        c = c && Condition::eq(QStringLiteral("Date_trav"), value);
    } else {
        c = c && Condition::compare(QStringLiteral("Date_trav"), Condition::Op::Gt, kEarliest);
    }
    if (card) {
        int value = 0;
        if (!wholeNumber(*card, &value)) {
            *error = QStringLiteral("« %1 » n'est pas un numéro de carte.").arg(*card);
            return false;
        }
        c = c && Condition::eq(QStringLiteral("Card_id"), value);
    } else {
        c = c && Condition::compare(QStringLiteral("Card_id"), Condition::Op::Ge, 0);
    }
    if (errors)
        c = c && Condition::eq(QStringLiteral("Field14"), QStringLiteral("E"));
    if (time) {
        const std::optional<double> value = db::DateFormat::parseTime(time->trimmed());
        if (!value) {
            *error = QStringLiteral("« %1 » n'est pas une heure hh:mm:ss.").arg(*time);
            return false;
        }
        // The window is half-open: its lower bound belongs to it, its upper bound does not.
        c = c && Condition::compare(QStringLiteral("Punch_time"), Condition::Op::Ge, *value - kHalfSecond) &&
            Condition::compare(QStringLiteral("Punch_time"), Condition::Op::Lt, *value + kHalfSecond);
    }
    *out = c;
    return true;
}

}  // namespace chronodex::import
