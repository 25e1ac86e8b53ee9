#pragma once

#include "db/condition.h"
#include "db/database.h"
#include "db/dberror.h"
#include "reportdefinition.h"
#include "reportselection.h"

namespace chronodex::reports {

// What the model of the selection says about the authorisation report: whether it asks for
// authorisation, and the time at which a work day starts (a fraction of a day).
struct AuthorisationSetup {
    bool asked = false;
    double dayStart = 0;
    bool modelFound = false;  // the selection's branch and model have a model row
};

// The model row of the selection's branch and model gives both; without one, the first model
// row of the branch gives the day start; a branch without any starts its days at 00:00:00.
db::DbError readAuthorisationSetup(db::Database& db, const ReportSelection& selection,
                                   AuthorisationSetup* out);

// The supervisors' transactions (kind "A") of the branch from the first date at the day start
// to the day after the last date at the day start.
db::Condition authorisationRows(const ReportSelection& selection, double dayStart);

// The work day a transaction belongs to: its date, or the day before when it was keyed before
// the day start.
QDate authorisedDate(const QDate& date, double punchTime, double dayStart);

// The authorisation report ("Autorisations"): one line per transaction, the authorised date on
// the first line of each run of one date.
ReportDefinition authorisationReport(const ReportSelection& selection, double dayStart);

// What the clerk reads when the model does not ask for authorisation.
QString authorisationNotAskedText(const ReportSelection& selection);

}  // namespace chronodex::reports
