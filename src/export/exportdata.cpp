#include "exportdata.h"

#include <QSet>

#include "db/table.h"

namespace chronodex::exporting {

using db::Condition;

Condition exportPunchDays(const ExportSelection& s, const QDate& from, const QDate& to, bool workedOnly) {
    Condition c = Condition::between(QStringLiteral("Date_trav"), from, to) &&
                  Condition::eq(QStringLiteral("Succ_rsp"), s.branch) &&
                  Condition::between(QStringLiteral("Num_emp"), s.firstEmployee, s.lastEmployee) &&
                  Condition::between(QStringLiteral("Num_dep"), s.firstDepartment, s.lastDepartment) &&
                  !Condition::field(QStringLiteral("CExclure"));
    if (workedOnly)
        c = c && Condition::compare(QStringLiteral("Hrs_trav"), Condition::Op::Gt, 0.0);
    return c;
}

db::DbError readExportCards(db::Database& db, const ExportSelection& s, QList<ExportCard>* cards) {
    cards->clear();
    db::Table card(db, QStringLiteral("Card.DB"));
    if (db::DbError e = card.open())
        return e;
    if (db::DbError e = card.setIndexName(QStringLiteral("ixCardNumEmp")))
        return e;
    if (db::DbError e = card.setFilter(
            Condition::eq(QStringLiteral("Succ_rsp"), s.branch) &&
            Condition::between(QStringLiteral("Num_emp"), s.firstEmployee, s.lastEmployee) &&
            Condition::between(QStringLiteral("Num_dep"), s.firstDepartment, s.lastDepartment)))
        return e;
    const int succ = card.fieldIndex(QStringLiteral("Num_succ"));
    const int emp = card.fieldIndex(QStringLiteral("Num_emp"));
    const int dep = card.fieldIndex(QStringLiteral("Num_dep"));
    const int ot1 = card.fieldIndex(QStringLiteral("Wkly_OT1_Hrs"));
    const int ot2 = card.fieldIndex(QStringLiteral("Wkly_OT2_Hrs"));
    QSet<int> seen;
    db::DbError e = card.first();
    for (; !e && !card.eof(); e = card.next()) {
        const int number = int(card.value(emp).toInt());
        if (seen.contains(number))
            continue;
        seen.insert(number);
        cards->append({int(card.value(succ).toInt()), number, int(card.value(dep).toInt()),
                       card.value(ot1).toDouble(), card.value(ot2).toDouble()});
    }
    return e;
}

db::DbError sumHoursByEmployee(db::Database& db, const ExportSelection& s, const QDate& from, const QDate& to,
                               QHash<int, double>* hours) {
    hours->clear();
    db::Table punch(db, QStringLiteral("punch.DB"));
    if (db::DbError e = punch.open())
        return e;
    // Each employee's days are added in the order of this index, branch then employee.
    if (db::DbError e = punch.setIndexName(QStringLiteral("ixPunchNumEmp")))
        return e;
    if (db::DbError e = punch.setFilter(exportPunchDays(s, from, to, true)))
        return e;
    const int emp = punch.fieldIndex(QStringLiteral("Num_emp"));
    const int worked = punch.fieldIndex(QStringLiteral("Hrs_trav"));
    db::DbError e = punch.first();
    for (; !e && !punch.eof(); e = punch.next())
        (*hours)[int(punch.value(emp).toInt())] += punch.value(worked).toDouble();
    return e;
}

}  // namespace chronodex::exporting
