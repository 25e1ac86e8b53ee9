/*
 * Writes the Acomba payroll file as fixed-width text. A run reads the worked punch days, folds
 * them into employee groups, turns the groups into paged lines and hands these to the file writer.
 * The object serves as its own progress control, so a stop requested on it reaches the read and
 * the write.
 */
#include "acombaexport.h"

#include "exportdata.h"
#include "exportpunchdays.h"
#include "exporttextfile.h"
#include "fixedfield.h"

namespace chronodex::exporting {

namespace {

constexpr int kAmountFields = 8;

QString headerLine(const ExportEnvironment& env, int branch) {
    return fixedField(QStringLiteral("Exporter le : "), 14, FieldAlignment::Left) +
           fixedField(env.dateFormat.formatDate(env.now.date()), 8, FieldAlignment::Left) +
           fixedField(QStringLiteral(" à "), 3, FieldAlignment::Left) +
           fixedField(env.now.time().toString(QStringLiteral("hh:mm")), 8, FieldAlignment::Left) +
           fixedField(QStringLiteral("Succursale"), 11, FieldAlignment::Centre) +
           fixedField(QString::number(branch), 6, FieldAlignment::Left);
}

// Format "00": at least two digits; a longer number is cut to its first two characters.
QString departmentField(int department) {
    return fixedField(zeroPaddedNumber(department, 2), 2, FieldAlignment::Right);
}

}  // namespace

db::DbError AcombaExport::readGroups(const db::PeriodChoice& s, QList<Group>* groups) {
    groups->clear();
    QList<ExportPunchDay> days;
    if (db::DbError e = readExportPunchDays(m_db, s, s.firstDate, s.lastDate, true, &days, this))
        return e;
    // Days arrive date by date; without the sort an employee would open a new group on each date.
    // Date ranks after employee, so a group's department is that of its earliest day.
    sortByBranchAndEmployee(&days);
    for (const ExportPunchDay& day : std::as_const(days)) {
        // The group breaks on Num_emp alone: an employee under two branches gives two groups,
        // each with the hours of its own punch days.
        if (groups->isEmpty() || groups->last().Num_emp != day.Num_emp)
            groups->append({day.Num_succ, day.Num_emp, day.Num_dep, 0});
        groups->last().hours += day.Hrs_trav;
    }
    return {};
}

QStringList AcombaExport::lines(const QList<Group>& groups) const {
    const QString fixedAmounts = QStringLiteral("00000.00").repeated(kAmountFields);
    QStringList out;
    for (int i = 0; i < groups.size(); ++i) {
        const Group& g = groups[i];
        // True for groups 0, 87, 174: 88 employees give two headers and 178 lines. No groups give
        // no header.
        if (i % kEmployeesPerPage == 0)
            out.append(headerLine(m_env, g.Num_succ));
        out.append(QStringLiteral("P") + fixedField(QString::number(g.Num_emp), 8, FieldAlignment::Left) +
                   departmentField(g.Num_dep));
        // Only the first of the nine amounts varies: 1 + 8 + 8 × 8 = 73 characters.
        out.append(QStringLiteral("M") +
                   fixedField(m_env.numbers.zeroPadded(g.hours, 5), 8, FieldAlignment::Right) + fixedAmounts);
    }
    return out;
}

ExportResult AcombaExport::run(const db::PeriodChoice& s) {
    if (!m_env.exportFolder)
        return ExportResult::failure(kPathErrorText, missingExportAliasText());
    QList<Group> groups;
    if (db::DbError e = readGroups(s, &groups))
        return ExportResult::failure(e.message, {});
    // A stopped read returns no error, just the days read so far; this check keeps partial hours
    // out of the file.
    if (stopped())
        return ExportResult::stoppedBeforeTheEnd();
    return writeExportFile(*m_env.exportFolder + QLatin1String(kFileName), lines(groups), {}, this);
}

}  // namespace chronodex::exporting
