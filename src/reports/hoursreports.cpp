/*
 * Builds the definitions of three reports on the punch table: by work date, by employee with
 * report totals, and by employee on separate pages. No rows are read here; each function returns a
 * description whose value functions are evaluated later, row by row, when the report is printed.
 * They share one starting point that sets the table, filter, index and chunk fields, then add
 * lookups, a standard header and footer, one group, and the detail columns. Column positions are
 * plain numbers, so a caption in a group header and its value in the detail band must be moved
 * together.
 */
#include "hoursreports.h"

#include "reportparts.h"

namespace chronodex::reports {

namespace {

// Field names and captions are paired by index: entry i of one list heads the column of entry i of
// the other. A change to one list needs the same change in the other.
const QStringList kPunchTimes = {"Out1", "In1", "Out2", "In2", "Out3", "In3", "Out4", "In4", "Out5", "In5"};
const QStringList kPunchCaptions = {"Sortie1", "Entrée1", "Sortie2", "Entrée2", "Sortie3",
                                    "Entrée3", "Sortie4", "Entrée4", "Sortie5", "Entrée5"};

// The marks of a punch day, shared by the daily and weekly reports.
struct Marks {
    // The first four print a short text when their condition holds, while adjusted and excluded
    // drive check boxes. All are bound to the fields of the report passed in, so a Marks must be
    // built from the definition whose bands use it.
    ValueFn start, end, missing, extra, adjusted, excluded;
    explicit Marks(const ReportDefinition& r)
        : start(markIf(textEquals(r.fieldValue("Deb_arrond"), "N"), "*")),
          end(markIf(textEquals(r.fieldValue("Fin_arrond"), "N"), "*")),
          missing(markIf(greaterThanZero(r.fieldValue("Pcn_manque")), "E")),
          extra(markIf(greaterThanZero(r.fieldValue("Min_extra")), "+")),
          adjusted(greaterThanZero(r.fieldValue("Hrs_adj"))),
          excluded(r.fieldValue("CExclure")) {}
};

// The fields that divide each report's order into parts read one at a time.
QStringList chunksOf(const QString& name) {
    // The names must match those the report functions pass to punchDayReport. A name that is
    // neither "daily" nor "weekly" gets the punch card's fields, without an error.
    if (name == QLatin1String("daily"))
        return {"Date_trav", "Succ_rsp", "Num_emp"};
    if (name == QLatin1String("weekly"))
        return {"Num_emp", "Date_trav"};
    return {"Num_succ", "Num_emp"};
}

// branchField decides which branch column the selection is compared with: the daily report passes
// Num_succ, the other two Succ_rsp. An empty index names no particular index for the read.
ReportDefinition punchDayReport(const QString& name, bool landscape, const ReportSelection& s,
                                const QString& branchField, const QString& index) {
    ReportDefinition r;
    r.name = name;
    r.page.landscape = landscape;
    r.data.table = QStringLiteral("punch.DB");
    r.data.index = index;
    r.data.where = s.punchDays(branchField);
    r.data.chunkFields = chunksOf(name);
    return r;
}

// The employee's totals of the weekly and punch card reports: days, average, hours, premium.
void addEmployeeTotals(ReportDefinition& r, Band& footer, double daysX, double averageX, double totalX,
                       double hoursX, double hoursWidth, double premiumX, double premiumWidth) {
    // Days counts distinct dates while the average runs over rows, so the two can differ. Two rows
    // of 8 and 4 hours on one date give 1 day, an average of 6 and a total of 12.
    const int days = r.addTotal(TotalDef::Kind::CountDistinct, 0, r.fieldValue("Date_trav"));
    const int average = r.addTotal(TotalDef::Kind::Average, 0, r.fieldValue("Hrs_trav"));
    const int hours = r.addTotal(TotalDef::Kind::Sum, 0, r.fieldValue("Hrs_trav"));
    const int premium = r.addTotal(TotalDef::Kind::Sum, 0, r.fieldValue("Hrs_prime"));
    // The footer belongs to the caller's local group, so this must be called before that group is
    // appended to the report, which copies it.
    footer.height = 8;
    footer.font = captionFont();
    footer.rule(0.5);
    footer.text(daysX, 1.5, 25, QStringLiteral("Jours travaillés"));
    footer.value(daysX + 25, 1.5, 8, ReportDefinition::totalValue(days), "0", Align::Right);
    footer.text(averageX, 1.5, 25, QStringLiteral("Heures moyennes"));
    footer.value(averageX + 25, 1.5, 14, ReportDefinition::totalValue(average), "##.00", Align::Right);
    footer.text(totalX, 1.5, 15, QStringLiteral("TOTAL"));
    footer.value(hoursX, 1.5, hoursWidth, ReportDefinition::totalValue(hours), "##.00", Align::Right);
    footer.value(premiumX, 1.5, premiumWidth, ReportDefinition::totalValue(premium), "##.00", Align::Right);
}

}  // namespace

ReportDefinition dailyHoursReport(const ReportSelection& s, const QString& title) {
    ReportDefinition r = punchDayReport(QStringLiteral("daily"), true, s, QStringLiteral("Num_succ"), {});
    // The punch row's branch and employee number together find the card; the employee number alone
    // is not used as the key.
    const int card =
        r.addLookup(QStringLiteral("Card.DB"), QStringLiteral("ixCardNumEmp"), {"Num_succ", "Num_emp"});
    addStandardHeader(r, {ReportDefinition::constant(title), r.fieldValue("Num_succ"), true, 0}, s);
    addStandardFooter(r);

    GroupDef date;
    date.key = r.fieldValue("Date_trav");
    // Each new date starts a page, and the captions are printed again when a date runs on to
    // another page.
    date.newPage = true;
    date.reprintHeader = true;
    Band& h = date.header;
    h.height = 12;
    h.font = captionFont();
    h.text(0, 1, 28, QStringLiteral("Date travaillée")).pointSize(9);
    h.value(28, 1, 30, r.fieldValue("Date_trav"), ValueFormat::shortDate()).pointSize(9);
    h.text(0, 7, 21, QStringLiteral("# Empl. + Dept"));
    h.text(22, 7, 54, QStringLiteral("Prénom et nom de l'employé"));
    h.text(83, 7, 11, QStringLiteral("Début"));
    // Ten columns spaced 12 apart: the last starts at 95 + 12 * 9 = 203 and ends at 214, just
    // short of "Fin" at 215. An eleventh entry would run over it.
    for (int i = 0; i < kPunchCaptions.size(); ++i)
        h.text(95 + 12 * i, 7, 11, kPunchCaptions[i]);
    h.text(215, 7, 11, QStringLiteral("Fin"));
    h.text(229, 7, 12, QStringLiteral("Hres Tot"), Align::Right);
    h.text(253, 7, 13, QStringLiteral("Prime"), Align::Right);

    // Counting a constant gives one per punch row, whatever the row's fields hold.
    const int count = r.addTotal(TotalDef::Kind::Count, 0, ReportDefinition::constant(1));
    const int hours = r.addTotal(TotalDef::Kind::Sum, 0, r.fieldValue("Hrs_trav"));
    Band& f = date.footer;
    f.height = 8;
    f.font = captionFont();
    f.rule(0.5);
    f.text(22, 1.5, 35, QStringLiteral("Nombre d'employés"));
    f.value(57, 1.5, 18, ReportDefinition::totalValue(count), "#,0;-#,0", Align::Right);
    f.value(222, 1.5, 19, ReportDefinition::totalValue(hours), "#,0.00;-#,0.00", Align::Right);
    r.groups.append(date);

    // The bands below copy the functions out of this local object, so it need not outlive this
    // call.
    const Marks marks(r);
    Band& d = r.detail;
    d.height = 4.2;
    d.font = detailFont();
    d.value(0, 0, 12, r.fieldValue("Num_emp"), {}, Align::Right);
    d.value(13, 0, 8, r.fieldValue("Num_dep"));
    d.value(22, 0, 25, r.lookupValue(card, "Prenom"));
    d.value(48, 0, 28, r.lookupValue(card, "Nom"));
    d.check(77, 0.3, marks.excluded);
    d.value(81, 0, 2, marks.start);
    d.value(83, 0, 11, r.fieldValue("Deb_jour"), "hh:mm");
    // The same start and step as the captions above keep each time under its heading.
    for (int i = 0; i < kPunchTimes.size(); ++i)
        d.value(95 + 12 * i, 0, 11, r.fieldValue(kPunchTimes[i]), "hh:mm");
    d.value(215, 0, 10, r.fieldValue("Fin_jour"), "hh:mm");
    d.value(225, 0, 2, marks.end);
    d.value(227, 0, 14, r.fieldValue("Hrs_trav"), "##.00", Align::Right);
    d.value(242, 0, 3, marks.missing);
    d.value(245, 0, 3, marks.extra);
    d.check(249, 0.3, marks.adjusted);
    d.value(253, 0, 13, r.fieldValue("Hrs_prime"), "##.00", Align::Right);
    return r;
}

ReportDefinition weeklyHoursReport(const ReportSelection& s) {
    ReportDefinition r = punchDayReport(QStringLiteral("weekly"), false, s, QStringLiteral("Succ_rsp"),
                                        QStringLiteral("ixPunchSuccRspEmp"));
    // The rows are chosen by responsible branch, but the card is looked up by the branch on the
    // punch row itself. The detail band prints that branch too, as it can vary between an
    // employee's days.
    const int card =
        r.addLookup(QStringLiteral("Card.DB"), QStringLiteral("ixCardNumEmp"), {"Num_succ", "Num_emp"});
    const int dept = r.addLookup(QStringLiteral("Departement.db"), {}, {"Num_dep"});
    addStandardHeader(r,
                      {ReportDefinition::constant(QStringLiteral("Rapport hebdomadaire")),
                       r.fieldValue("Succ_rsp"), true, 0},
                      s);
    addStandardFooter(r);

    GroupDef employee;
    employee.key = r.fieldValue("Num_emp");
    employee.keepTogether = true;
    employee.reprintHeader = true;
    Band& h = employee.header;
    h.height = 12;
    h.font = captionFont();
    // This box comes from the employee's card, whereas the one in the detail band comes from the
    // punch row, so the two may disagree.
    h.check(0, 1.3, r.lookupValue(card, "CExclure"));
    h.value(5, 1, 14, r.fieldValue("Num_emp")).pointSize(9);
    h.value(20, 1, 30, r.lookupValue(card, "Prenom")).pointSize(9);
    h.value(51, 1, 38, r.lookupValue(card, "Nom")).pointSize(9);
    h.value(90, 1, 60, r.lookupValue(card, "Function")).pointSize(9);
    h.text(5, 7, 18, QStringLiteral("Date trav."));
    h.text(24, 7, 10, QStringLiteral("Succ."));
    h.text(35, 7, 50, QStringLiteral("# et Nom département"));
    h.text(90, 7, 20, QStringLiteral("Heure début"));
    h.text(112, 7, 20, QStringLiteral("Heure fin"));
    h.text(134, 7, 26, QStringLiteral("Heures travaillées"), Align::Right);
    h.text(180, 7, 18, QStringLiteral("Prime"), Align::Right);
    // Hours at 134 and premium at 180, with widths 26 and 18, repeat the detail columns, so the
    // totals line up under the figures they add.
    addEmployeeTotals(r, employee.footer, 5, 50, 112, 134, 26, 180, 18);
    r.groups.append(employee);

    const Marks marks(r);
    Band& d = r.detail;
    d.height = 4.2;
    d.font = detailFont();
    d.check(0, 0.3, marks.excluded);
    d.value(5, 0, 18, r.fieldValue("Date_trav"), ValueFormat::shortDate());
    d.value(24, 0, 9, r.fieldValue("Num_succ"));
    d.value(35, 0, 8, r.fieldValue("Num_dep"));
    d.value(44, 0, 44, r.lookupValue(dept, "Nom_dep"));
    d.value(90, 0, 11, r.fieldValue("Deb_jour"), "hh:mm");
    d.value(101, 0, 3, marks.start);
    d.value(112, 0, 11, r.fieldValue("Fin_jour"), "hh:mm");
    d.value(123, 0, 3, marks.end);
    d.value(134, 0, 26, r.fieldValue("Hrs_trav"), "##.00", Align::Right);
    d.value(162, 0, 3, marks.missing);
    d.value(166, 0, 3, marks.extra);
    d.check(170, 0.3, marks.adjusted);
    d.value(180, 0, 18, r.fieldValue("Hrs_prime"), "##.00", Align::Right);

    // These run over the whole report and are printed in the summary. The average is taken over
    // all rows, not over the employees' averages: rows of 8 and 8 for one employee and 2 for
    // another give 6, not 5.
    const int average = r.addTotal(TotalDef::Kind::Average, TotalDef::kReport, r.fieldValue("Hrs_trav"));
    const int hours = r.addTotal(TotalDef::Kind::Sum, TotalDef::kReport, r.fieldValue("Hrs_trav"));
    const int premium = r.addTotal(TotalDef::Kind::Sum, TotalDef::kReport, r.fieldValue("Hrs_prime"));
    Band& sum = r.summary;
    sum.height = 14;
    sum.font = captionFont();
    sum.rule(1);
    sum.text(50, 3, 25, QStringLiteral("Heures moyennes"));
    sum.value(75, 3, 14, ReportDefinition::totalValue(average), "##.00", Align::Right);
    sum.text(112, 3, 15, QStringLiteral("TOTAL"));
    sum.value(134, 3, 26, ReportDefinition::totalValue(hours), "##.00", Align::Right);
    sum.text(112, 8, 15, QStringLiteral("PRIME"));
    sum.value(180, 8, 18, ReportDefinition::totalValue(premium), "##.00", Align::Right);
    sum.rule(13);
    return r;
}

ReportDefinition punchCardReport(const ReportSelection& s) {
    ReportDefinition r = punchDayReport(QStringLiteral("punchcard"), true, s, QStringLiteral("Succ_rsp"),
                                        QStringLiteral("ixPunchNumEmp"));
    const int card =
        r.addLookup(QStringLiteral("Card.DB"), QStringLiteral("ixCardNumEmp"), {"Num_succ", "Num_emp"});
    // The department comes from the punch row, not from the card, so an employee's days can show
    // different departments.
    const int dept = r.addLookup(QStringLiteral("Departement.db"), {}, {"Num_dep"});
    addStandardHeader(
        r,
        {ReportDefinition::constant(QStringLiteral("Heures travaillées")), r.fieldValue("Num_succ"), true, 0},
        s);
    addStandardFooter(r);

    GroupDef employee;
    employee.key = r.fieldValue("Num_emp");
    // Unlike the weekly report, which keeps an employee's days together, this one breaks the page
    // at each change of employee.
    employee.newPage = true;
    employee.reprintHeader = true;
    Band& h = employee.header;
    h.height = 12;
    h.font = captionFont();
    h.value(0, 1, 14, r.fieldValue("Num_emp")).pointSize(9);
    h.value(16, 1, 40, r.lookupValue(card, "Prenom")).pointSize(9);
    h.value(57, 1, 50, r.lookupValue(card, "Nom")).pointSize(9);
    h.text(0, 7, 18, QStringLiteral("Date"));
    h.text(19, 7, 10, QStringLiteral("# Succ"));
    h.text(30, 7, 50, QStringLiteral("# et Nom du département"));
    h.text(81, 7, 11, QStringLiteral("Début"));
    // The columns start 2 further left than in the daily report: the last runs from 201 to 212,
    // before "Fin" at 213. The detail loop must use the same 93.
    for (int i = 0; i < kPunchCaptions.size(); ++i)
        h.text(93 + 12 * i, 7, 11, kPunchCaptions[i]);
    h.text(213, 7, 11, QStringLiteral("Fin"));
    h.text(226, 7, 18, QStringLiteral("Hres Tot"), Align::Right);
    h.text(248, 7, 18, QStringLiteral("Prime"), Align::Right);
    // The last four numbers match the hours and premium columns of the detail band, at 226 and 248
    // and both 18 wide.
    addEmployeeTotals(r, employee.footer, 0, 60, 200, 226, 18, 248, 18);
    r.groups.append(employee);

    Band& d = r.detail;
    d.height = 4.2;
    d.font = detailFont();
    d.value(0, 0, 18, r.fieldValue("Date_trav"), ValueFormat::shortDate());
    d.value(19, 0, 10, r.fieldValue("Num_succ"));
    d.value(30, 0, 8, r.fieldValue("Num_dep"));
    d.value(39, 0, 41, r.lookupValue(dept, "Nom_dep"));
    d.value(81, 0, 11, r.fieldValue("Deb_jour"), "hh:mm");
    for (int i = 0; i < kPunchTimes.size(); ++i)
        d.value(93 + 12 * i, 0, 11, r.fieldValue(kPunchTimes[i]), "hh:mm");
    d.value(213, 0, 11, r.fieldValue("Fin_jour"), "hh:mm");
    d.value(226, 0, 18, r.fieldValue("Hrs_trav"), "##.00", Align::Right);
    d.value(248, 0, 18, r.fieldValue("Hrs_prime"), "##.00", Align::Right);
    return r;
}

}  // namespace chronodex::reports
