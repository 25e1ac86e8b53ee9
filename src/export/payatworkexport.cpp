#include "payatworkexport.h"

#include "csvvalue.h"
#include "employeebands.h"
#include "leftpadstring.h"

namespace chronodex::exporting {

QString PayAtWorkExport::fileName(int branch) {
    return LeftPadString(QStringLiteral("%1hr.csv").arg(branch), QLatin1Char('0'), 12);
}

QString PayAtWorkExport::line(const ExportCard& card, Band band, const QString& hours) {
    // No field is quoted, unless a decimal comma would make the hours two fields.
    return QStringLiteral("%1,%2,%3")
        .arg(LeftPadString(QString::number(card.Num_emp), QLatin1Char('0'), 9), numericBandCode(band),
             csvValue(LeftPadString(hours, QLatin1Char('0'), 8)));
}

ExportResult PayAtWorkExport::run(const db::PeriodChoice& s) {
    return exportBandsOfPeriod(m_db, m_env, s, fileName(s.branch), &PayAtWorkExport::line, this);
}

}  // namespace chronodex::exporting
