/*
 * Joins employee cards with summed hours and splits each sum into overtime bands, then writes one
 * line per band and a closing summary. The caller supplies the line format as a function, and the
 * file name. Cards set the order and the thresholds, while hours come from a hash keyed by
 * employee number.
 */
#include "employeebands.h"

#include "exporttextfile.h"

namespace chronodex::exporting {

db::DbError employeeBandsOfPass(db::Database& db, const db::PeriodChoice& selection,
                                const QList<ExportCard>& cards, const QDate& from, const QDate& to,
                                QList<EmployeeBands>* out, ExportControl* control) {
    out->clear();
    QHash<int, double> hours;
    if (db::DbError e = sumHoursByEmployee(db, selection, from, to, &hours, control))
        return e;
    // Walking the cards keeps their order, which a QHash would not. Hours whose employee has no
    // card here are not exported.
    for (const ExportCard& card : cards) {
        const auto found = hours.constFind(card.Num_emp);
        if (found == hours.constEnd())
            continue;
        const OvertimeBands bands = splitIntoBands(*found, card.Wkly_OT1_Hrs, card.Wkly_OT2_Hrs);
        if (!bands.written().isEmpty())
            out->append({card, bands});
    }
    return {};
}

ExportResult exportBandsOfPeriod(db::Database& db, const ExportEnvironment& env, const db::PeriodChoice& s,
                                 const QString& fileName, const BandLine& line, ExportControl* control) {
    if (!env.exportFolder)
        return ExportResult::failure(kPathErrorText, missingExportAliasText());
    QList<ExportCard> cards;
    if (db::DbError e = readExportCards(db, s, &cards))
        return ExportResult::failure(e.message, {});
    QList<EmployeeBands> employees;
    if (db::DbError e = employeeBandsOfPass(db, s, cards, s.firstDate, s.lastDate, &employees, control))
        return ExportResult::failure(e.message, {});
    // Must follow the read: a stop there comes back as success with incomplete sums.
    if (control && control->stopped())
        return ExportResult::stoppedBeforeTheEnd();
    BandSummary summary;
    QStringList lines;
    for (const EmployeeBands& employee : std::as_const(employees)) {
        for (const auto& [band, hours] : employee.bands.written()) {
            lines.append(line(employee.card, band, env.numbers.hours(hours)));
            // The summary adds the number itself, not the text given to the line.
            summary.add(band, hours);
        }
    }
    return writeExportFile(*env.exportFolder + fileName, lines, summary.lines(env.numbers), control);
}

}  // namespace chronodex::exporting
