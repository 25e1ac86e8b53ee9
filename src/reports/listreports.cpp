/*
 * Describes three plain lists: employees, supervisor codes and departments. Each one names its
 * table, index and filter, then gets a common header, footer and row style, and last its own
 * captions and columns. There are no groups or totals, so the captions go in the page header and
 * return on every page. The shared styling has to come before the captions, as it sets up the
 * header band they are added to.
 */
#include "listreports.h"

#include "reportparts.h"

namespace chronodex::reports {

namespace {

ReportDefinition list(const QString& name, const QString& table, const QString& index,
                      const db::Condition& where) {
    ReportDefinition r;
    r.name = name;
    r.data.table = table;
    r.data.index = index;
    r.data.where = where;
    return r;
}

// A list of one branch passes a function for it; the code and department lists pass an empty one.
// The default selection gives the header no dates or ranges from the caller.
void listHeader(ReportDefinition& r, const QString& title, ValueFn branch) {
    addStandardHeader(r, {ReportDefinition::constant(title), std::move(branch), false, 5}, ReportSelection());
    r.pageHeader.font = captionFont();
    addStandardFooter(r);
    r.detail.height = 4.5;
    r.detail.font = detailFont();
}

}  // namespace

ReportDefinition employeeList(const ReportSelection& s, EmployeeOrder order) {
    // Employee number order is the fallback here, for any value other than Card or Department.
    const QString index = order == EmployeeOrder::Card         ? QStringLiteral("ixCardNumCar")
                          : order == EmployeeOrder::Department ? QStringLiteral("ixCardNumDep")
                                                               : QStringLiteral("ixCardNumEmp");
    // Only this list is filtered, by the selection's card condition; the other two pass an empty
    // condition and so take the whole table.
    ReportDefinition r = list(QStringLiteral("employees"), QStringLiteral("Card.DB"), index, s.cards());
    const int dept = r.addLookup(QStringLiteral("Departement.db"), {}, {"Num_dep"});
    listHeader(r, QStringLiteral("Liste des employés"), r.fieldValue("Num_succ"));
    Band& h = r.pageHeader;
    const double y = kCaptionsTop;
    h.text(0, y, 14, QStringLiteral("# Empl."));
    h.text(16, y, 14, QStringLiteral("# Carte"));
    h.text(31, y, 16, QStringLiteral("Succ. resp."));
    h.text(48, y, 55, QStringLiteral("Prénom et nom de l'employé"));
    h.text(104, y, 45, QStringLiteral("# et nom du département"));
    h.text(150, y, 12, QStringLiteral("Modèle"));
    h.text(162, y, 11, QStringLiteral("Exclure"));
    h.text(173, y, 10, QStringLiteral("Din 30"));
    h.text(183, y, 10, QStringLiteral("Payé"));
    h.text(193, y, 10, QStringLiteral("Super"));

    Band& d = r.detail;
    // The zeros in the pattern pad to a fixed width, so employee 42 prints as 000042 and, two
    // lines down, branch 7 as 007.
    d.value(0, 0, 14, r.fieldValue("Num_emp"), "000000");
    d.value(16, 0, 14, r.fieldValue("Num_car"), "000000");
    d.value(31, 0, 10, r.fieldValue("Succ_rsp"), "000");
    d.value(48, 0, 25, r.fieldValue("Prenom"));
    d.value(74, 0, 29, r.fieldValue("Nom"));
    d.value(104, 0, 8, r.fieldValue("Num_dep"));
    d.value(113, 0, 36, r.lookupValue(dept, "Nom_dep"));
    d.value(150, 0, 11, r.fieldValue("Model"));
    // The boxes are set 2 or 3 to the right of where their captions start, so a caption that moves
    // must take its box along.
    d.check(165, 0.5, r.fieldValue("CExclure"));
    d.check(175, 0.5, r.fieldValue("CDin_30"));
    d.check(185, 0.5, r.fieldValue("CDin_paye"));
    d.check(195, 0.5, r.fieldValue("CSuper"));
    return r;
}

ReportDefinition codeList() {
    ReportDefinition r = list(QStringLiteral("codes"), QStringLiteral("Code.db"), {}, {});
    listHeader(r, QStringLiteral("Liste des codes superviseurs"), {});
    r.pageHeader.text(0, kCaptionsTop, 30, QStringLiteral("Numéro du code"));
    r.pageHeader.text(35, kCaptionsTop, 80, QStringLiteral("Déscription du code"));
    // Right-aligned in a width of 22, so codes of different lengths end at the same edge, clear of
    // the description at 35.
    r.detail.value(0, 0, 22, r.fieldValue("Code"), {}, Align::Right);
    r.detail.value(35, 0, 80, r.fieldValue("Desc"));
    return r;
}

ReportDefinition departmentList() {
    ReportDefinition r = list(QStringLiteral("departments"), QStringLiteral("Departement.db"), {}, {});
    listHeader(r, QStringLiteral("Liste des départements"), {});
    r.pageHeader.text(0, kCaptionsTop, 35, QStringLiteral("Numéro du département"));
    r.pageHeader.text(40, kCaptionsTop, 60, QStringLiteral("Nom du département"));
    r.pageHeader.text(110, kCaptionsTop, 40, QStringLiteral("Exclure des rapports"));
    r.detail.value(0, 0, 30, r.fieldValue("Num_dep"), {}, Align::Right);
    r.detail.value(40, 0, 60, r.fieldValue("Nom_dep"));
    // The flag is only shown here: departments marked as excluded are listed like the others.
    r.detail.check(122, 0.5, r.fieldValue("CExclude"));
    return r;
}

}  // namespace chronodex::reports
