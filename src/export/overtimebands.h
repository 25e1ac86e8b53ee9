#pragma once

#include <QList>
#include <QStringList>
#include <utility>

#include "numbertext.h"

namespace chronodex::exporting {

// The three bands of the text exports, in the order their records are written.
enum class Band { Overtime2 = 0, Overtime1 = 1, Regular = 2 };

// The earning code of a band in the Paie évolutive and Pay@Work records: "01" regular,
// "02" overtime 1, "03" overtime 2.
QString numericBandCode(Band band);

// An employee's worked hours split by the card's weekly thresholds: first what lies strictly
// above the second threshold, then what lies strictly above the first, the rest regular.
// A blank threshold counts as 0, so a card without a second threshold sends every hour to
// overtime 2.
struct OvertimeBands {
    double overtime2 = 0;
    double overtime1 = 0;
    double regular = 0;

    // The bands that have hours, in the order they are written: overtime 2, overtime 1, regular.
    QList<std::pair<Band, double>> written() const;
};

OvertimeBands splitIntoBands(double hours, double overtime1Threshold, double overtime2Threshold);

// The three result lines of a band export: per band, how many records and how many hours.
class BandSummary {
public:
    void add(Band band, double hours);
    // The Paie évolutive tax variants count employees, not records, for the regular band.
    void setCount(Band band, int count) { m_count[int(band)] = count; }
    int count(Band band) const { return m_count[int(band)]; }
    double hours(Band band) const { return m_hours[int(band)]; }
    // Regular, overtime 1, overtime 2, as the export windows show them.
    QStringList lines(const NumberText& numbers) const;

private:
    int m_count[3] = {0, 0, 0};
    double m_hours[3] = {0, 0, 0};
};

}  // namespace chronodex::exporting
