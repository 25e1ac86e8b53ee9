/*
 * Sums booked hours per period and department into a work table, and describes the report printed
 * from that table. The fill checks the request, reads the departments and the hours, adds them up
 * in memory and writes the result in one transaction. The periods it builds from the first date
 * serve twice: their outer dates filter the hours, and each of them gives a set of rows. The
 * report definition takes its figures from the table alone, so the fill has to run before the
 * report is laid out.
 */
#include "hoursbydepartment.h"

#include <QHash>
#include <algorithm>

#include "reportparts.h"
#include "tablerows.h"

namespace chronodex::reports {

std::optional<DepartmentPeriodKind> departmentPeriodKindFromName(const QString& name) {
    // Lower-casing lets "Weekly" and "WEEKLY" match too. Any other name gives an empty result
    // instead of a default kind, so the caller has to decide what an unknown name means.
    const QString n = name.toLower();
    if (n == QLatin1String("weekly"))
        return DepartmentPeriodKind::Weekly;
    if (n == QLatin1String("biweekly"))
        return DepartmentPeriodKind::Biweekly;
    if (n == QLatin1String("monthly"))
        return DepartmentPeriodKind::Monthly;
    return std::nullopt;
}

QList<DepartmentPeriod> departmentPeriods(const QDate& first, int count, DepartmentPeriodKind kind) {
    QList<DepartmentPeriod> periods;
    for (int k = 0; k < count; ++k) {
        // Each month period ends the day before the next one starts. From 31 January 2026 the
        // first is 31 January to 27 February, the second 28 February to 30 March.
        if (kind == DepartmentPeriodKind::Monthly) {
            // Counted from the first date each time, so that a month-end start stays contiguous.
            periods.append({first.addMonths(k), first.addMonths(k + 1).addDays(-1)});
        } else {
            const int length = kind == DepartmentPeriodKind::Biweekly ? 14 : 7;
            // Both ends belong to the period, hence the length less one: 14-day periods from 7
            // December 2026 give 7 to 20 December for k = 0 and 21 December to 3 January for k =
            // 1.
            const QDate start = first.addDays(qint64(length) * k);
            periods.append({start, start.addDays(length - 1)});
        }
    }
    return periods;
}

// The checks run in this order and the first problem found is the one reported.
QString hoursByDepartmentProblem(const HoursByDepartmentRequest& r) {
    if (!r.firstDate.isValid())
        return QStringLiteral("Indiquez la première date de l'intervalle.");
    // The lower bound also protects the fill, which takes the first and the last element of the
    // period list and so needs at least one period.
    if (r.periods < 1 || r.periods > kMaxDepartmentPeriods)
        return QStringLiteral("Le nombre de périodes doit être compris entre 1 et %1.")
            .arg(kMaxDepartmentPeriods);
    if (r.firstDepartment > r.lastDepartment)
        return QStringLiteral("Le premier département de l'intervalle doit précéder le dernier.");
    return {};
}

db::DbError fillHoursByDepartment(db::Database& db, const HoursByDepartmentRequest& r, int* written) {
    if (written)
        *written = 0;
    // A refused request returns before any read or write, with the row count already at 0 and the
    // work table untouched.
    if (const QString problem = hoursByDepartmentProblem(r); !problem.isEmpty())
        return {db::DbError::Code::ValueDoesNotFit, problem};
    using db::Condition;
    QList<db::Row> departments;
    const db::TableDef* deptDef = nullptr;
    if (db::DbError e =
            readTableRows(db, QStringLiteral("Departement.db"), {},
                          Condition::between(QStringLiteral("Num_dep"), r.firstDepartment, r.lastDepartment),
                          &departments, &deptDef))
        return e;
    const QList<DepartmentPeriod> periods = departmentPeriods(r.firstDate, r.periods, r.kind);

    // One read of the branch's hours over all the periods, summed per period and department.
    QList<db::Row> hours;
    const db::TableDef* hoursDef = nullptr;
    // One date range can cover all the periods because they follow each other without gaps.
    if (db::DbError e = readTableRows(
            db, QStringLiteral("Hrsdept.DB"), {},
            Condition::between(QStringLiteral("Date_per"), periods.first().first, periods.last().last) &&
                Condition::eq(QStringLiteral("Num_succ"), r.branch) &&
                Condition::between(QStringLiteral("Num_dept"), r.firstDepartment, r.lastDepartment),
            &hours, &hoursDef))
        return e;
    struct Sum {
        double hours = 0;
        std::int64_t rows = 0;
    };
    // Keyed by the period's position in the list and the department number. Only pairs with booked
    // hours get an entry.
    QHash<std::pair<int, std::int64_t>, Sum> sums;
    const int datePer = hoursDef->fieldIndex(QStringLiteral("Date_per"));
    const int dept = hoursDef->fieldIndex(QStringLiteral("Num_dept"));
    const int numHrs = hoursDef->fieldIndex(QStringLiteral("Num_hrs"));
    for (const db::Row& row : std::as_const(hours)) {
        const QDate date = row.values[datePer].toDate();
        // The periods do not overlap, so at most one contains the date and the first match is the
        // right one.
        const auto period =
            std::find_if(periods.cbegin(), periods.cend(),
                         [&date](const DepartmentPeriod& p) { return p.first <= date && date <= p.last; });
        if (period == periods.cend())
            continue;
        // The first row of a pair creates its sum at zero; later rows add to it.
        Sum& s = sums[{int(period - periods.cbegin()), row.values[dept].toInt()}];
        s.hours += row.values[numHrs].toDouble();
        ++s.rows;
    }

    const db::TableDef* work = nullptr;
    if (db::DbError e = db::Database::tableDef(QStringLiteral("TmpHrs_dept.db"), &work))
        return e;
    // All the reading and summing is done by now, so the transaction spans just the emptying and
    // the inserts. Every error return below leaves before the commit.
    db::Transaction transaction(db);
    if (transaction.beginError())
        return transaction.beginError();
    if (db::DbError e = db.emptyTable(*work))
        return e;
    const int deptNumber = deptDef->fieldIndex(QStringLiteral("Num_dep"));
    int count = 0;
    for (int k = 0; k < periods.size(); ++k) {
        // The department list drives the output: 4 periods and 12 departments give 48 rows. Hours
        // booked under a number that has no department row are not written.
        for (const db::Row& d : std::as_const(departments)) {
            const std::int64_t number = d.values[deptNumber].toInt();
            // A pair without hours yields a default sum, which becomes a row with 0 hours and 0
            // records.
            const Sum s = sums.value({k, number});
            db::Row row;
            // Num_succ, Date1, Num_dept, Date2, Num_hrs, Num_emp
            row.values = {db::Value(r.branch),        db::Value(periods[k].first), db::Value(number),
                          db::Value(periods[k].last), db::Value(s.hours),          db::Value(s.rows)};
            if (db::DbError e = db.insertRow(*work, row))
                return e;
            ++count;
        }
    }
    if (db::DbError e = transaction.commit())
        return e;
    // Set only after the commit, so a caller never sees a count for rows that were not kept.
    if (written)
        *written = count;
    return {};
}

ReportDefinition hoursByDepartmentReport(const ReportSelection& s) {
    ReportDefinition r;
    r.name = QStringLiteral("hours-by-department");
    r.data.table = QStringLiteral("TmpHrs_dept.db");
    const int dept = r.addLookup(QStringLiteral("Departement.db"), {}, {"Num_dept"});
    addStandardHeader(r,
                      {ReportDefinition::constant(QStringLiteral("Rapport heures par département")),
                       r.fieldValue("Num_succ"), true, 0},
                      s);
    addStandardFooter(r);

    GroupDef period;
    // The start date alone identifies a period, since no two periods of a run share one.
    period.key = r.fieldValue("Date1");
    period.keepTogether = true;
    period.reprintHeader = true;
    Band& h = period.header;
    h.height = 13;
    h.font = captionFont();
    h.text(0, 1, 18, QStringLiteral("Période")).pointSize(9);
    h.value(18, 1, 22, r.fieldValue("Date1"), ValueFormat::shortDate()).pointSize(9);
    h.text(40, 1, 4, QStringLiteral("-"), Align::Center).pointSize(9);
    h.value(44, 1, 22, r.fieldValue("Date2"), ValueFormat::shortDate()).pointSize(9);
    h.text(0, 7, 80, QStringLiteral("Numéro et nom du département"));
    h.text(100, 7, 20, QStringLiteral("# Empl."), Align::Right);
    h.text(130, 7, 25, QStringLiteral("# Heures"), Align::Right);
    h.rule(11.5);

    // Num_emp holds the number of hours records the fill counted for the department, so this total
    // adds up records. Both totals are tied to group 0, the period, whose footer prints them.
    const int employees = r.addTotal(TotalDef::Kind::Sum, 0, r.fieldValue("Num_emp"));
    const int hours = r.addTotal(TotalDef::Kind::Sum, 0, r.fieldValue("Num_hrs"));
    Band& f = period.footer;
    f.height = 9;
    f.font = captionFont();
    f.rule(0.5);
    f.value(100, 1.5, 20, ReportDefinition::totalValue(employees), "#,0", Align::Right);
    f.value(130, 1.5, 25, ReportDefinition::totalValue(hours), "##,0.00", Align::Right);
    r.groups.append(period);

    Band& d = r.detail;
    d.height = 4.2;
    d.font = detailFont();
    // The two number columns repeat the left edge and width of their captions and totals (100 and
    // 20, 130 and 25), which keeps the right-aligned figures in line. Move all three together.
    d.value(0, 0, 12, r.fieldValue("Num_dept"), {}, Align::Right);
    d.value(15, 0, 70, r.lookupValue(dept, "Nom_dep"));
    d.value(100, 0, 20, r.fieldValue("Num_emp"), {}, Align::Right);
    d.value(130, 0, 25, r.fieldValue("Num_hrs"), "##,0.00", Align::Right);
    return r;
}

}  // namespace chronodex::reports
