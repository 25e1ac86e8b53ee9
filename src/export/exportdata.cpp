/*
 * Supplies the exports with their input: the filter that selects punch days, the cards with their
 * overtime thresholds, and the hours summed per employee. The punch-day reader applies the filter
 * one date at a time, and the sums are built from what it returns.
 */
#include "exportdata.h"

#include <QSet>

#include "exportpunchdays.h"
#include "selectedrows.h"

namespace chronodex::exporting {

using db::Condition;

Condition exportPunchDays(const db::PeriodChoice& s, const QDate& from, const QDate& to, bool workedOnly) {
    Condition c = Condition::between(QStringLiteral("Date_trav"), from, to) &&
                  Condition::eq(QStringLiteral("Succ_rsp"), s.branch) &&
                  Condition::between(QStringLiteral("Num_emp"), s.firstEmployee, s.lastEmployee) &&
                  Condition::between(QStringLiteral("Num_dep"), s.firstDepartment, s.lastDepartment) &&
                  !Condition::field(QStringLiteral("CExclure"));
    // Also drops a day that has premium hours but no worked hours.
    if (workedOnly)
        c = c && Condition::compare(QStringLiteral("Hrs_trav"), Condition::Op::Gt, 0.0);
    return c;
}

db::DbError readExportCards(db::Database& db, const db::PeriodChoice& s, QList<ExportCard>* cards) {
    cards->clear();
    SelectedRows card;
    if (db::DbError e =
            card.read(db, QStringLiteral("Card.DB"), QStringLiteral("ixCardNumEmp"),
                      Condition::eq(QStringLiteral("Succ_rsp"), s.branch) &&
                          Condition::between(QStringLiteral("Num_emp"), s.firstEmployee, s.lastEmployee) &&
                          Condition::between(QStringLiteral("Num_dep"), s.firstDepartment, s.lastDepartment),
                      {QStringLiteral("Num_succ"), QStringLiteral("Num_emp"), QStringLiteral("Num_dep"),
                       QStringLiteral("Wkly_OT1_Hrs"), QStringLiteral("Wkly_OT2_Hrs")}))
        return e;
    const int succ = card.field(QStringLiteral("Num_succ"));
    const int emp = card.field(QStringLiteral("Num_emp"));
    const int dep = card.field(QStringLiteral("Num_dep"));
    const int ot1 = card.field(QStringLiteral("Wkly_OT1_Hrs"));
    const int ot2 = card.field(QStringLiteral("Wkly_OT2_Hrs"));
    QSet<int> seen;
    for (const db::Row& row : card.rows()) {
        const int number = int(row.values[emp].toInt());
        // Hours are summed by employee number alone. With cards in branches 1 and 2, an employee
        // with 40 hours would be exported twice, as 80; the card read first wins and gives the
        // branch, department and thresholds.
        if (seen.contains(number))
            continue;
        seen.insert(number);
        cards->append({int(row.values[succ].toInt()), number, int(row.values[dep].toInt()),
                       row.values[ot1].toDouble(), row.values[ot2].toDouble()});
    }
    return {};
}

// After a stop this returns no error and the sums cover only the dates read, so callers check the
// control before using them. After a failed read the hash is empty.
db::DbError sumHoursByEmployee(db::Database& db, const db::PeriodChoice& s, const QDate& from,
                               const QDate& to, QHash<int, double>* hours, ExportControl* control) {
    hours->clear();
    QList<ExportPunchDay> days;
    if (db::DbError e = readExportPunchDays(db, s, from, to, true, &days, control))
        return e;
    // Each employee's days are added in the order of ixPunchNumEmp, branch then employee.
    sortByBranchAndEmployee(&days);
    // A missing employee starts at 0. Adding doubles in another order can change the last digits,
    // hence the fixed order.
    for (const ExportPunchDay& day : std::as_const(days))
        (*hours)[day.Num_emp] += day.Hrs_trav;
    return {};
}

}  // namespace chronodex::exporting
