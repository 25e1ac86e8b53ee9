/*
 * Turns the supervisors' transactions of a branch into a printable report in which a work day may
 * run past midnight. Control runs in two steps: the model rows of the branch give the day start,
 * and that value is then passed in to build the report definition. Inside the definition the day
 * start is used twice, once to filter the rows and once to compute the date printed on each line.
 * Both uses must receive the same value, or a line could show a date outside the selected period.
 */
#include "authorisationreport.h"

#include "reportparts.h"
#include "tablerows.h"

namespace chronodex::reports {

// The result is reset first, so a read error or a branch without models leaves asked false and the
// day start at 0.
db::DbError readAuthorisationSetup(db::Database& db, const ReportSelection& s, AuthorisationSetup* out) {
    *out = {};
    QList<db::Row> models;
    const db::TableDef* def = nullptr;
    if (db::DbError e = readTableRows(db, QStringLiteral("Model.DB"), {},
                                      db::Condition::eq(QStringLiteral("Num_succ"), s.branch), &models, &def))
        return e;
    if (models.isEmpty())
        return {};
    const int model = def->fieldIndex(QStringLiteral("Model"));
    const int start = def->fieldIndex(QStringLiteral("Hrs_nou"));
    const int asked = def->fieldIndex(QStringLiteral("CAuthorisation"));
    // Points into models, so the list must stay unchanged until the last use below.
    const db::Row* chosen = nullptr;
    for (const db::Row& row : std::as_const(models))
        if (row.values[model].toText().trimmed().compare(s.model.trimmed(), Qt::CaseInsensitive) == 0) {
            chosen = &row;
            break;
        }
    out->modelFound = chosen != nullptr;
    // False both when the model says no and when no model row matched; modelFound tells the two
    // apart.
    out->asked = chosen && chosen->values[asked].toBool();
    out->dayStart = (chosen ? chosen : &models.first())->values[start].toDouble();
    return {};
}

db::Condition authorisationRows(const ReportSelection& s, double dayStart) {
    using db::Condition;
    using Op = Condition::Op;
    const QString date = QStringLiteral("Date_trav");
    const QString time = QStringLiteral("Punch_time");
    // With dates 1 to 3 and a day start of 0.25 (06:00), the arms take days 2 and 3 whole, day 1
    // from 06:00, and day 4 before 06:00. For a single-day period the first arm matches nothing
    // and the other two cover the day.
    const Condition period =
        (Condition::compare(date, Op::Gt, s.firstDate) && Condition::compare(date, Op::Le, s.lastDate)) ||
        (Condition::eq(date, s.firstDate) && Condition::compare(time, Op::Ge, dayStart)) ||
        (Condition::eq(date, s.lastDate.addDays(1)) && Condition::compare(time, Op::Lt, dayStart));
    return period && Condition::eq(QStringLiteral("Num_succ"), s.branch) &&
           Condition::eq(QStringLiteral("Id"), QStringLiteral("A"));
}

// The strict comparison mirrors the bounds in authorisationRows: a punch exactly at the day start
// keeps its own date.
QDate authorisedDate(const QDate& date, double punchTime, double dayStart) {
    return punchTime < dayStart ? date.addDays(-1) : date;
}

ReportDefinition authorisationReport(const ReportSelection& s, double dayStart) {
    ReportDefinition r;
    r.name = QStringLiteral("authorisations");
    r.data.table = QStringLiteral("Import.DB");
    r.data.index = QStringLiteral("ixImportPunchTime");
    r.data.where = authorisationRows(s, dayStart);
    // Card.DB is looked up twice with different keys, so one line can show both the employee and
    // the supervisor.
    const int employee =
        r.addLookup(QStringLiteral("Card.DB"), QStringLiteral("ixCardNumCar"), {"Num_succ", "Card_id"});
    const int supervisor =
        r.addLookup(QStringLiteral("Card.DB"), QStringLiteral("ixCardNumCar"), {"Num_succ", "Super_id"});
    const int code = r.addLookup(QStringLiteral("Code.db"), {}, {"Super_code"});
    addStandardHeader(
        r, {ReportDefinition::constant(QStringLiteral("Autorisations")), r.fieldValue("Num_succ"), true, 5},
        s);
    addStandardFooter(r);

    // Captions share their outer edges with the detail columns below: the name caption spans 42 to
    // 84, as do the first name at 42 and the last name ending at 63 + 21. Move both together.
    Band& h = r.pageHeader;
    h.font = captionFont();
    const double y = kCaptionsTop;
    h.text(5, y, 22, QStringLiteral("Date autorisée :"));
    h.text(28, y, 12, QStringLiteral("# Empl."), Align::Right);
    h.text(42, y, 42, QStringLiteral("Prénom et nom de l'emplyé"));
    h.text(85, y, 45, QStringLiteral("Code et description"));
    h.text(131, y, 13, QStringLiteral("Valeur"), Align::Right);
    h.text(146, y, 40, QStringLiteral("Superviseur"));
    h.text(185, y, 18, QStringLiteral("# Carte sup."), Align::Right);

    const ValueFn date = r.fieldValue("Date_trav");
    const ValueFn time = r.fieldValue("Punch_time");
    // Captures by value because it is called while printing, after this function has returned. An
    // invalid date prints as an empty value.
    const ValueFn authorised = [date, time, dayStart](const PrintContext& c) {
        const QDate d = date(c).toDate();
        return d.isValid() ? db::Value(authorisedDate(d, time(c).toDouble(), dayStart)) : db::Value();
    };
    Band& d = r.detail;
    d.height = 4.2;
    d.font = detailFont();
    d.value(0, 0, 4, r.fieldValue("Field14"));
    // Repeats are judged on the authorised date, so day 3 at 22:00 followed by day 4 at 05:00
    // prints day 3 once.
    d.value(5, 0, 20, authorised, ValueFormat::shortDate()).suppressRepeats();
    d.value(28, 0, 12, r.lookupValue(employee, "Num_emp"), {}, Align::Right);
    d.value(42, 0, 20, r.lookupValue(employee, "Prenom"));
    d.value(63, 0, 21, r.lookupValue(employee, "Nom"));
    d.value(85, 0, 8, r.fieldValue("Super_code"), {}, Align::Right);
    d.value(95, 0, 35, r.lookupValue(code, "Desc"));
    d.value(131, 0, 13, r.fieldValue("Code_val"), {}, Align::Right);
    d.value(146, 0, 18, r.lookupValue(supervisor, "Prenom"));
    d.value(165, 0, 21, r.lookupValue(supervisor, "Nom"));
    d.value(187, 0, 16, r.fieldValue("Super_id"), {}, Align::Right);
    return r;
}

QString authorisationNotAskedText(const ReportSelection& s) {
    return QStringLiteral(
               "Le modèle %1 de la succursale %2 ne demande pas d'autorisation : le rapport "
               "d'autorisations n'est pas imprimé.")
        .arg(s.model.trimmed())
        .arg(s.branch);
}

}  // namespace chronodex::reports
