/*
 * Chooses the punch days of the pay ledger and describes the report printed from them. The detail
 * band is not set up here: the days are added up per employee, and the employee group's footer
 * prints the single line once its sum is complete. A second total over the same hours runs on
 * through the report and appears at the foot of each page.
 */
#include "payledgerreport.h"

#include "reportparts.h"

namespace chronodex::reports {

db::Condition payLedgerRows(const ReportSelection& s) {
    return s.punchDays(QStringLiteral("Succ_rsp")) && !db::Condition::field(QStringLiteral("CExclure"));
}

ReportDefinition payLedgerReport(const ReportSelection& s) {
    ReportDefinition r;
    // The returned number identifies the employee card lookup, from which the footer takes the
    // first and last names.
    const int card = readPayrollPunchDays(r, QStringLiteral("pay-ledger"), payLedgerRows(s));

    const double width = r.page.printableWidth();
    Band& h = r.pageHeader;
    h.height = 22;
    h.font.pointSize = 9;
    h.text(0, 0, 24, QStringLiteral("Exporter le : "));
    h.value(24, 0, 22, ReportDefinition::today(), ValueFormat::shortDate());
    h.text(46, 0, 5, QStringLiteral(" à "), Align::Center);
    h.value(51, 0, 12, ReportDefinition::timeNow(), "hh:mm");
    h.text(0, 5, 20, QStringLiteral("Succursale"));
    h.value(24, 5, 20, pageBranch(r, s.branch));
    // Starting at 60 and taking 120 off the width leaves 60 mm free on both sides, so the title
    // stays centred between the export date and the page number. With 203.2 mm printable, it spans
    // 60 to 143.2.
    h.value(60, 0, width - 120, ReportDefinition::constant(QStringLiteral("Pay Ledger")), {}, Align::Center)
        .bold()
        .pointSize(14)
        .height(7);
    h.value(60, 7, width - 120, periodText(s), {}, Align::Center);
    h.text(width - 40, 0, 20, QStringLiteral("Page :"), Align::Right);
    h.value(width - 18, 0, 18, ReportDefinition::pageNumber(), "0", Align::Right);
    h.rule(13);
    h.font = captionFont();
    h.text(0, kCaptionsTop + 1, 18, QStringLiteral("# Empl."), Align::Right);
    h.text(22, kCaptionsTop + 1, 14, QStringLiteral("# Dept."));
    h.text(40, kCaptionsTop + 1, 80, QStringLiteral("Prénom et nom"));
    h.text(150, kCaptionsTop + 1, 30, QStringLiteral("Hrs travaillées"), Align::Right);

    GroupDef employee;
    employee.key = r.fieldValue("Num_emp");
    // Tied to group 0, the employee, so each line shows that employee's hours alone.
    const int hours = r.addTotal(TotalDef::Kind::Sum, 0, r.fieldValue("Hrs_trav"));
    Band& f = employee.footer;
    f.height = 4.5;
    f.font = detailFont();
    f.value(0, 0, 18, r.fieldValue("Num_emp"), {}, Align::Right);
    f.value(22, 0, 14, r.fieldValue("Num_dep"), "00");
    f.value(40, 0, 35, r.lookupValue(card, "Prenom"));
    f.value(76, 0, 60, r.lookupValue(card, "Nom"));
    f.value(150, 0, 30, ReportDefinition::totalValue(hours), "#,0.00;-#,0.00", Align::Right);
    r.groups.append(employee);

    // Same field as the employee total, but declared as running: it is not restarted for each
    // employee, so a page foot includes the pages before it.
    const int running = r.addTotal(TotalDef::Kind::Sum, TotalDef::kRunning, r.fieldValue("Hrs_trav"));
    Band& pf = r.pageFooter;
    pf.height = 7;
    pf.font = captionFont();
    pf.rule(0.5, 120, 60);
    pf.text(100, 1.5, 40, QStringLiteral("Total cumulé"), Align::Right);
    pf.value(150, 1.5, 30, ReportDefinition::totalValue(running), "#,0.00;-#,0.00", Align::Right);
    return r;
}

}  // namespace chronodex::reports
