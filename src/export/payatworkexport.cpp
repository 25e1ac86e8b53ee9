#include "payatworkexport.h"

#include "employeebands.h"
#include "exporttextfile.h"
#include "leftpadstring.h"

namespace chronodex::exporting {

QString PayAtWorkExport::fileName(int branch) {
    return LeftPadString(QStringLiteral("%1hr.csv").arg(branch), QLatin1Char('0'), 12);
}

QString PayAtWorkExport::line(const ExportCard& card, Band band, const QString& hours) {
    return QStringLiteral("%1,%2,%3")
        .arg(LeftPadString(QString::number(card.Num_emp), QLatin1Char('0'), 9), numericBandCode(band),
             LeftPadString(hours, QLatin1Char('0'), 8));
}

ExportResult PayAtWorkExport::run(const ExportSelection& s) {
    if (!m_env.exportFolder)
        return ExportResult::failure(kPathErrorText,
                                     QStringLiteral("the alias %1 does not exist").arg(kExportAlias));
    QList<ExportCard> cards;
    if (db::DbError e = readExportCards(m_db, s, &cards))
        return ExportResult::failure(e.message, {});
    QList<EmployeeBands> employees;
    if (db::DbError e = employeeBandsOfPass(m_db, s, cards, s.firstDate, s.lastDate, &employees))
        return ExportResult::failure(e.message, {});
    BandSummary summary;
    QStringList lines;
    for (const EmployeeBands& employee : std::as_const(employees)) {
        for (const auto& [band, hours] : employee.bands.written()) {
            lines.append(line(employee.card, band, m_env.numbers.hours(hours)));
            summary.add(band, hours);
        }
    }
    return writeExportFile(*m_env.exportFolder + fileName(s.branch), lines, summary.lines(m_env.numbers));
}

}  // namespace chronodex::exporting
