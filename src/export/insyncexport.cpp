/*
 * Builds the name and the eleven-field lines of the Insync file. run hands the period to
 * exportBandsOfPeriod, with line as the callback that formats a band and the export itself as the
 * control.
 */
#include "insyncexport.h"

#include "csvvalue.h"
#include "employeebands.h"
#include "leftpadstring.h"

namespace chronodex::exporting {

namespace {

QString earningCode(Band band) {
    switch (band) {
        case Band::Overtime2:
            return QStringLiteral("DT");
        case Band::Overtime1:
            return QStringLiteral("OT");
        case Band::Regular:
            break;
    }
    return QStringLiteral("RT");
}

// Fields 7 to 11 of every line: an empty quoted field, two empty fields, two empty quoted fields.
const QString kLineTail = QStringLiteral(",\"\",,,\"\",\"\"");

}  // namespace

QString InsyncExport::fileName(int branch, const QDate& today) {
    return QStringLiteral("%1-%2.imp").arg(branch).arg(today.toString(QStringLiteral("yyyyMMdd")));
}

QString InsyncExport::line(int branch, const ExportCard& card, Band band, const QString& hours) {
    // Branch 3, employee 42 and 40.00 regular hours give
    // "3","COSTING","000000042","REG","RT",40.00 followed by the tail.
    return QStringList{csvQuoted(QString::number(branch)), csvQuoted(QStringLiteral("COSTING")),
                       csvQuoted(LeftPadString(QString::number(card.Num_emp), QLatin1Char('0'), 9)),
                       csvQuoted(QStringLiteral("REG")), csvQuoted(earningCode(band)),
                       // Unquoted, unless a decimal comma would make it two fields.
                       csvValue(hours)}
               .join(QLatin1Char(',')) +
           kLineTail;
}

ExportResult InsyncExport::run(const db::PeriodChoice& s) {
    return exportBandsOfPeriod(
        m_db, m_env, s, fileName(s.branch, m_env.now.date()),
        [&s](const ExportCard& card, Band band, const QString& hours) {
            // The branch comes from the selection and not from the card, so the lines agree with
            // the branch in the file name.
            return line(s.branch, card, band, hours);
        },
        this);
}

}  // namespace chronodex::exporting
