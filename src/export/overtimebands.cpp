/*
 * Splits an employee's hours into two overtime bands and a regular one, and totals them for the
 * result lines. splitIntoBands fills the bands, written lists those that have hours, and
 * BandSummary counts what its caller adds, using the Band value as array index.
 */
#include "overtimebands.h"

namespace chronodex::exporting {

QString numericBandCode(Band band) {
    switch (band) {
        case Band::Overtime2:
            return QStringLiteral("03");
        case Band::Overtime1:
            return QStringLiteral("02");
        case Band::Regular:
            break;
    }
    return QStringLiteral("01");
}

QList<std::pair<Band, double>> OvertimeBands::written() const {
    QList<std::pair<Band, double>> out;
    if (overtime2 > 0)
        out.append({Band::Overtime2, overtime2});
    if (overtime1 > 0)
        out.append({Band::Overtime1, overtime1});
    if (regular > 0)
        out.append({Band::Regular, regular});
    return out;
}

OvertimeBands splitIntoBands(double hours, double overtime1Threshold, double overtime2Threshold) {
    OvertimeBands out;
    double h = hours;
    // With thresholds 40 and 44, 50 hours give 6 in overtime 2, 4 in overtime 1 and 40 regular.
    // Capping h at the threshold after each step keeps an hour from counting twice.
    if (h > overtime2Threshold) {
        out.overtime2 = h - overtime2Threshold;
        h = overtime2Threshold;
    }
    if (h > overtime1Threshold) {
        out.overtime1 = h - overtime1Threshold;
        h = overtime1Threshold;
    }
    // When h is down to 0, as after a blank threshold, regular stays 0 and written leaves the band
    // out.
    if (h > 0)
        out.regular = h;
    return out;
}

void BandSummary::add(Band band, double hours) {
    ++m_count[int(band)];
    m_hours[int(band)] += hours;
}

QStringList BandSummary::lines(const NumberText& numbers) const {
    auto line = [&](const char* text, Band band) {
        return QString::fromUtf8(text).arg(count(band)).arg(numbers.twoDecimals(hours(band)));
    };
    return {line("# employés en heures régulières traités = %1 pour un total de %2 heures", Band::Regular),
            line("# employés en heures supplémentaires 1 traités = %1 pour un total de %2 heures",
                 Band::Overtime1),
            line("# employés en heures supplémentaires 2 traités = %1 pour un total de %2 heures",
                 Band::Overtime2)};
}

}  // namespace chronodex::exporting
