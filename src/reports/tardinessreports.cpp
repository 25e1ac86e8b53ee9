/*
 * Defines two lateness reports over the same rows: one summed per employee and branch, one listing
 * the dates of each employee. Both start from a common definition with the table, condition,
 * header and footer, then add their groups. A group's position in r.groups is the level that its
 * totals name. Registering a total yields an id, and the footer bands print the total through that
 * id. No row is read here, as the stored value functions run only when the report is laid out.
 */
#include "tardinessreports.h"

#include "reportparts.h"

namespace chronodex::reports {

namespace {

ReportDefinition tardinessReport(const QString& name, const QString& title, const ReportSelection& s) {
    ReportDefinition r;
    r.name = name;
    r.data.table = QStringLiteral("Retard.DB");
    r.data.where = tardinessRows(s);
    r.data.chunkFields = {QStringLiteral("Num_succ"), QStringLiteral("Num_emp")};
    // The braces fill HeaderSpec in order: title, branch, period shown, no caption room. The
    // column captions stand in the group headers instead.
    addStandardHeader(r, {ReportDefinition::constant(title), r.fieldValue("Num_succ"), true, 0}, s);
    addStandardFooter(r);
    return r;
}

// A row counts as a late start when its minutes late at the start are above zero.
ValueFn lateStart(const ReportDefinition& r) {
    // 12 minutes give 1, while 0 minutes give an empty value and not the number 0. The Count total
    // in Figures is fed with this result.
    const ValueFn minutes = r.fieldValue("Ent_retard");
    return
        [minutes](const PrintContext& c) { return minutes(c).toDouble() > 0 ? db::Value(1) : db::Value(); };
}

// The five figures of an employee's or a branch's line, at the given group level.
struct Figures {
    // Members are initialized in this order, so it also sets the order in which the totals are
    // registered in the report.
    int lateStarts, lateReturns, startMinutes, breakMinutes, missing;
    Figures(ReportDefinition& r, int level)
        : lateStarts(r.addTotal(TotalDef::Kind::Count, level, lateStart(r))),
          lateReturns(r.addTotal(TotalDef::Kind::Sum, level, r.fieldValue("Num_retard"))),
          startMinutes(r.addTotal(TotalDef::Kind::Sum, level, r.fieldValue("Ent_retard"))),
          breakMinutes(r.addTotal(TotalDef::Kind::Sum, level, r.fieldValue("Min_retard"))),
          missing(r.addTotal(TotalDef::Kind::Sum, level, r.fieldValue("Pcn_manque"))) {}
    void print(Band& b, double y) const {
        // Entry i of x places entry i of ids, so both lists must keep the same order. With the
        // width of 16 the figures end where the summary's captions end: the last one runs from 182
        // to 198, as its caption does from 180 with width 18.
        const double x[] = {95, 115, 140, 160, 182};
        const int ids[] = {lateStarts, lateReturns, startMinutes, breakMinutes, missing};
        for (int i = 0; i < 5; ++i)
            b.value(x[i], y, 16, ReportDefinition::totalValue(ids[i]), "0", Align::Right);
    }
};

}  // namespace

// Rows are chosen by Succ_rsp, while the summary groups them by Num_succ, so one selected branch
// can give several branch groups.
db::Condition tardinessRows(const ReportSelection& s) {
    using db::Condition;
    return Condition::between(QStringLiteral("Date_ret"), s.firstDate, s.lastDate) &&
           Condition::eq(QStringLiteral("Succ_rsp"), s.branch) &&
           Condition::between(QStringLiteral("Num_emp"), s.firstEmployee, s.lastEmployee) &&
           Condition::between(QStringLiteral("Num_dep"), s.firstDepartment, s.lastDepartment);
}

ReportDefinition tardinessSummary(const ReportSelection& s) {
    ReportDefinition r = tardinessReport(QStringLiteral("tardiness-summary"),
                                         QStringLiteral("Rapport des retards - Sommaire"), s);
    GroupDef branch;
    branch.key = r.fieldValue("Num_succ");
    branch.keepTogether = true;
    // The column captions are part of this header, so a branch that runs onto another page needs
    // it again there.
    branch.reprintHeader = true;
    Band& h = branch.header;
    h.height = 12;
    h.font = captionFont();
    h.text(0, 6, 14, QStringLiteral("# Empl."), Align::Right);
    h.text(18, 6, 60, QStringLiteral("Prénom et nom de l'employé"));
    h.text(95, 1, 36, QStringLiteral("Nombre de retards"), Align::Center);
    h.text(95, 6, 16, QStringLiteral("Entrée"), Align::Right);
    h.text(115, 6, 16, QStringLiteral("Pauses"), Align::Right);
    h.text(140, 1, 36, QStringLiteral("Montants de minutes"), Align::Center);
    h.text(140, 6, 16, QStringLiteral("Entrée"), Align::Right);
    h.text(160, 6, 16, QStringLiteral("Pauses"), Align::Right);
    h.text(180, 6, 18, QStringLiteral("Pçns manqués"), Align::Right);
    h.rule(10.5);
    // Level 0 stands for the branch because that group is appended first; the employee group
    // follows as level 1. Changing the order of the groups means changing these levels too.
    const Figures branchFigures(r, 0);
    Band& bf = branch.footer;
    bf.height = 9;
    bf.font = captionFont();
    bf.rule(0.5);
    bf.text(18, 1.5, 40, QStringLiteral("Total de la succursale"));
    branchFigures.print(bf, 1.5);
    // The append stores a copy, so the header and footer must be complete by now; later changes to
    // the local group would not reach the report.
    r.groups.append(branch);

    GroupDef employee;
    employee.key = r.fieldValue("Num_emp");
    employee.keepTogether = true;
    const Figures employeeFigures(r, 1);
    // The employee's line is a footer, and the summary fills no detail band. An employee with five
    // lateness rows therefore prints one line holding the five rows' totals.
    Band& ef = employee.footer;
    ef.height = 4.2;
    ef.font = detailFont();
    ef.value(0, 0, 14, r.fieldValue("Num_emp"), {}, Align::Right);
    ef.value(18, 0, 30, r.fieldValue("Prenom"));
    ef.value(49, 0, 44, r.fieldValue("Nom"));
    employeeFigures.print(ef, 0);
    r.groups.append(employee);
    return r;
}

ReportDefinition tardinessDetail(const ReportSelection& s) {
    ReportDefinition r = tardinessReport(QStringLiteral("tardiness-detail"),
                                         QStringLiteral("Rapport des retards - Détaillé"), s);
    GroupDef employee;
    // The employee is the only group here, so its totals use level 0, not level 1 as in the
    // summary.
    employee.key = r.fieldValue("Num_emp");
    employee.keepTogether = true;
    employee.reprintHeader = true;
    Band& h = employee.header;
    h.height = 17;
    h.font = captionFont();
    h.value(0, 1, 14, r.fieldValue("Num_emp"), {}, Align::Right).pointSize(9);
    h.value(18, 1, 35, r.fieldValue("Prenom")).pointSize(9);
    h.value(54, 1, 45, r.fieldValue("Nom")).pointSize(9);
    h.text(100, 1, 15, QStringLiteral("Dépt."), Align::Right).pointSize(9);
    h.value(117, 1, 12, r.fieldValue("Num_dep")).pointSize(9);
    h.text(18, 11, 25, QStringLiteral("Date"));
    h.text(55, 6, 30, QStringLiteral("Nombre de retards"), Align::Right);
    h.text(55, 11, 30, QStringLiteral("Pause"), Align::Right);
    h.text(95, 6, 50, QStringLiteral("Montants de minutes"), Align::Center);
    h.text(95, 11, 20, QStringLiteral("Entrée"), Align::Right);
    h.text(125, 11, 20, QStringLiteral("Pause"), Align::Right);
    h.text(155, 11, 25, QStringLiteral("Pçns manqués"), Align::Right);
    h.rule(15.5);

    // The three lists run in parallel: index i picks the field, its left edge and its width for
    // the sum, the average and the detail column. Min_retard, at index 2, runs from 125 to 145 in
    // all three, like its caption "Pause". A new field needs an entry in each list and a caption.
    const QStringList counted = {"Num_retard", "Ent_retard", "Min_retard", "Pcn_manque"};
    const double x[] = {55, 95, 125, 155};
    const double width[] = {30, 20, 20, 25};
    Band& f = employee.footer;
    f.height = 11;
    f.font = captionFont();
    f.rule(0.5);
    f.text(18, 1.5, 25, QStringLiteral("Somme"));
    f.text(18, 6, 25, QStringLiteral("Moyenne"));
    for (int i = 0; i < counted.size(); ++i) {
        const int sum = r.addTotal(TotalDef::Kind::Sum, 0, r.fieldValue(counted[i]));
        f.value(x[i], 1.5, width[i], ReportDefinition::totalValue(sum), "0", Align::Right);
        // Missing punches get a sum but no average. Skipping before addTotal also keeps an
        // unprinted total out of the report, which ends up with four sums and three averages.
        if (counted[i] == QLatin1String("Pcn_manque"))
            continue;
        const int average = r.addTotal(TotalDef::Kind::Average, 0, r.fieldValue(counted[i]));
        f.value(x[i], 6, width[i], ReportDefinition::totalValue(average), "##.00", Align::Right);
    }
    r.groups.append(employee);

    // The detail band prints the single rows, and the group footer then gives their sums and
    // averages in the same columns.
    Band& d = r.detail;
    d.height = 4.2;
    d.font = detailFont();
    d.value(18, 0, 25, r.fieldValue("Date_ret"), ValueFormat::shortDate());
    for (int i = 0; i < counted.size(); ++i)
        d.value(x[i], 0, width[i], r.fieldValue(counted[i]), "0", Align::Right);
    return r;
}

}  // namespace chronodex::reports
