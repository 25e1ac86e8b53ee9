#pragma once

#include <QByteArray>
#include <QDate>
#include <QJsonObject>
#include <QString>

#include <optional>

#include "calc/calcvariant.h"
#include "calc/cardrecord.h"
#include "calc/modelrecord.h"
#include "calc/punchdayrecord.h"

namespace chronodex::calc {

class PunchDayEngine;

// One punch day to evaluate, as the command line receives it.
struct CalcInput {
    CalcVariant variant = CalcVariant::Conversion;
    PunchDayRecord day;
    std::optional<ModelRecord> model;  // empty: no model record
    std::optional<CardRecord> card;    // empty: no card record
};

// Reads a punch day, its model and card from JSON keyed by the table field names, and writes an
// evaluation back as JSON. Input is checked strictly: every fault names the key it was found at.
class PunchDayJson {
public:
    // {"variant": "conversion" | "authorisation" | "editing", "day": {...}, "model": {...},
    //  "card": {...}}; times "hh:mm" or "hh:mm:ss", dates "YYYY-MM-DD", absent times read 00:00.
    static std::optional<CalcInput> readInput(const QByteArray& json, QString* error);
    // The most that a punch day, its model and its card take as JSON, many times over: a longer
    // input (a device such as /dev/zero on standard input) is refused without being read whole.
    static constexpr qint64 kMaxInputBytes = 256 * 1024;

    // {"working": {...}, "results": {...}, "trail": [...]} of the engine's last evaluation.
    static QJsonObject toJson(const PunchDayEngine& engine);
    // The same as indented text, keys in calculation order rather than sorted.
    static QByteArray toJsonText(const PunchDayEngine& engine);

    static QString variantName(CalcVariant variant);
    static std::optional<CalcVariant> variantFromName(const QString& name);

    // "hh:mm" or "hh:mm:ss" (hours 0-23) as a fraction of a day.
    static std::optional<double> parseTime(const QString& text);
    // "YYYY-MM-DD".
    static std::optional<QDate> parseDate(const QString& text);
};

}  // namespace chronodex::calc
