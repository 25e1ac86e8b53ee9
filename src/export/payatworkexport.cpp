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
    ExportTextFile file(*m_env.exportFolder + fileName(s.branch));
    if (!file.open())
        return ExportResult::failure(kCreateErrorText,
                                     file.path() + QStringLiteral(": ") + file.errorString());

    QList<ExportCard> cards;
    if (db::DbError e = readExportCards(m_db, s, &cards))
        return ExportResult::failure(e.message, {});
    QList<EmployeeBands> employees;
    if (db::DbError e = employeeBandsOfPass(m_db, s, cards, s.firstDate, s.lastDate, &employees))
        return ExportResult::failure(e.message, {});
    BandSummary summary;
    for (const EmployeeBands& employee : std::as_const(employees)) {
        for (const auto& [band, hours] : employee.bands.written()) {
            file.writeLine(line(employee.card, band, m_env.numbers.hours(hours)));
            summary.add(band, hours);
        }
    }
    if (!file.commit())
        return ExportResult::failure(kCreateErrorText,
                                     file.path() + QStringLiteral(": ") + file.errorString());
    ExportResult result;
    result.files.append(file.path());
    result.rows = file.lines();
    result.summary = summary.lines(m_env.numbers);
    return result;
}

}  // namespace chronodex::exporting
