#pragma once

#include <QString>

#include "reportdefinition.h"
#include "reportselection.h"

namespace chronodex::reports {

// The parts every report shares: the page header ("Date", "Heure", "Page", the title, and where
// given "Succursale" and the period) and the fixed footer line.
struct HeaderSpec {
    ValueFn title;
    ValueFn branch;             // none: no "Succursale"
    bool period = false;        // the selection's first and last date
    double captionsHeight = 0;  // room below for column captions, which the caller adds
};
void addStandardHeader(ReportDefinition& report, const HeaderSpec& spec, const ReportSelection& selection);
// The y of the column captions in the page header.
constexpr double kCaptionsTop = 15;
void addStandardFooter(ReportDefinition& report);

// The payroll reports (pay ledger, Acomba): the selected punch days `where` by branch and
// employee (ixPunchNumEmp), read in parts; returns the lookup of each day's card.
int readPayrollPunchDays(ReportDefinition& report, const QString& name, const db::Condition& where);
// The branch of the page's first punch day; the selection's on a page without rows.
ValueFn pageBranch(const ReportDefinition& report, int selectedBranch);
// The period as first date, "-", last date.
ValueFn periodText(const ReportSelection& selection);

FontSpec captionFont();
FontSpec detailFont();

// "*", "E", "+" and the boxes that a punch day carries, computed as each row prints.
ValueFn markIf(ValueFn test, const QString& mark);
ValueFn textEquals(ValueFn value, const QString& text);
ValueFn greaterThanZero(ValueFn value);

}  // namespace chronodex::reports
