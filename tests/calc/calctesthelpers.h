#pragma once

#include <string>

#include "calc/calctrail.h"
#include "calc/punchdayjson.h"

using namespace chronodex::calc;

// "hh:mm" or "hh:mm:ss" as a fraction of a day; a bad text in a test table is a fault of the test.
inline double at(const char* text) {
    const std::optional<double> t = PunchDayJson::parseTime(QString::fromLatin1(text));
    if (!t)
        throw std::invalid_argument(text);
    return *t;
}

// A time value as the engine shows it, for readable comparisons ("08:15", "00:00 +1d").
inline std::string shown(double t) {
    return calcTimeText(t).toStdString();
}

// Whole minutes of a duration, whole days included.
inline long long totalMinutes(double days) {
    return std::llround(days * 1440.0);
}

template <class Case>
std::string caseName(const testing::TestParamInfo<Case>& info) {
    std::string name = info.param.name;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}
