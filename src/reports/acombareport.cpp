/*
 * Describes the Acomba payroll report as a ReportDefinition: a filter picks the punch days, a page
 * header gives the export time, branch and period, and a group per employee prints a P line and an
 * M line with the summed hours.
 */
#include "acombareport.h"

#include "reportparts.h"

namespace chronodex::reports {

db::Condition acombaRows(const ReportSelection& s) {
    using db::Condition;
    // Strictly above zero: a day with 0 hours is left out, one with 0.25 is kept unless CExclure
    // is set.
    return s.punchDays(QStringLiteral("Succ_rsp")) &&
           Condition::compare(QStringLiteral("Hrs_trav"), Condition::Op::Gt, 0.0) &&
           !Condition::field(QStringLiteral("CExclure"));
}

ReportDefinition acombaReport(const ReportSelection& s) {
    ReportDefinition r;
    const int card = readPayrollPunchDays(r, QStringLiteral("acomba"), acombaRows(s));

    // The report's own paper: 87 employees a page, as the file's header lines count them.
    r.page.paperHeight = 1270.003;
    const double width = r.page.printableWidth();
    Band& h = r.pageHeader;
    h.height = 13.229;
    h.font = detailFont();
    h.text(0, 0, 24, QStringLiteral("Exporter le : "));
    h.value(24, 0, 18, ReportDefinition::today(), ValueFormat::shortDate());
    h.text(42, 0, 6, QStringLiteral(" à "), Align::Center);
    h.value(48, 0, 14, ReportDefinition::timeNow(), "hh:mm");
    h.text(62, 0, 20, QStringLiteral("Succursale"), Align::Center);
    h.value(82, 0, 14, pageBranch(r, s.branch));
    h.value(width - 60, 0, 60, periodText(s), {}, Align::Right);
    h.rule(6);

    GroupDef employee;
    employee.key = r.fieldValue("Num_emp");
    Band& gh = employee.header;
    gh.height = 5.556;
    gh.font = detailFont();
    gh.text(0, 0, 4, QStringLiteral("P"));
    gh.value(4, 0, 20, r.fieldValue("Num_emp"));
    gh.value(24, 0, 8, r.fieldValue("Num_dep"), "00", Align::Right);
    gh.value(40, 0, 40, r.lookupValue(card, "Prenom"));
    gh.value(81, 0, 60, r.lookupValue(card, "Nom"));
    const int hours = r.addTotal(TotalDef::Kind::Sum, 0, r.fieldValue("Hrs_trav"));
    Band& gf = employee.footer;
    // An employee takes 5.556 + 8.731 = 14.287 of height, so 87 take about 1243; changing either
    // band changes how many fit a page.
    gf.height = 8.731;
    gf.font = detailFont();
    gf.text(0, 0, 4, QStringLiteral("M"));
    gf.value(4, 0, 20, ReportDefinition::totalValue(hours), "00000.00", Align::Right);
    // Eight fixed zero columns follow the hours, each 20 wide: the first starts at 26, the last at
    // 166.
    for (int i = 0; i < 8; ++i)
        gf.text(26 + 20 * i, 0, 20, QStringLiteral("00000.00"), Align::Right);
    r.groups.append(employee);
    return r;
}

}  // namespace chronodex::reports
