/*
 * Builds the worklist of days that need a look, gathering reasons from imported punches, punch
 * days, lateness records and closed dates into one map keyed by date and employee. The imports are
 * walked before the punch days, because the hand-correction check compares each day with the
 * import group built for its card. A day's line is opened by the first source that touches it and
 * later sources add to it; lines left without a reason are dropped at the end. The result is
 * filled only in that last step, so a failed run leaves an empty list and an error text.
 */
#include "revue.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "calc/timevalue.h"
#include "db/readscope.h"
#include "db/table.h"
#include "handcorrection.h"
#include "masterlookup.h"
#include "punchgroup.h"
#include "tables/closeddates.h"
#include "tables/importtable.h"

namespace chronodex::punch {

namespace {

using db::Condition;
using tables::ImportField;

struct ReasonText {
    RevueReason reason;
    const char* name;
    const char* french;
    const char* english;
};

// Looked up by reason, so the rows need not follow the enum's order, but the first row doubles as
// the fallback.
constexpr ReasonText kReasons[] = {
    {RevueReason::MissingPunch, "MissingPunch", "Poinçon manquant", "missing punch"},
    {RevueReason::Lateness, "Lateness", "Retard", "lateness"},
    {RevueReason::LongDay, "LongDay", "Journée plus longue que la limite", "day longer than the limit"},
    {RevueReason::RejectedPunch, "RejectedPunch", "Poinçon importé rejeté (E)", "imported punch marked E"},
    {RevueReason::HandCorrection, "HandCorrection", "Correction à la main qu'une reconversion remplacerait",
     "hand correction that a reconversion would replace"},
    {RevueReason::AfterClosing, "AfterClosing", "Poinçons arrivés après la clôture de la période",
     "punches arrived after the period was closed"},
};

// A reason without a row in the table gets the first row's texts and would show as a missing
// punch, so a new reason needs its row here.
const ReasonText& reasonText(RevueReason reason) {
    for (const ReasonText& t : kReasons)
        if (t.reason == reason)
            return t;
    return kReasons[0];
}

// The day of an employee (or of a card without an employee: employee 0).
using DayKey = std::tuple<QDate, int, int>;
// The card counts only when the employee is 0. Two cards of employee 12 share the key (date, 12,
// 0), while unknown cards 40 and 41 stay apart as (date, 0, 40) and (date, 0, 41). The tuple's
// order is also the order of the final list.
DayKey dayKey(const QDate& date, int employee, int card) {
    return {date, employee, employee != 0 ? 0 : card};
}

// The imported punches of one card on one work date, as a reconversion would group them.
struct ImportedDay {
    PunchGroup punches;
    bool rejected = false;
};

// Compares through TimeValue, so two doubles that give the same time count as equal even if their
// last bits differ.
bool sameTime(double a, double b) {
    return calc::TimeValue::fromDays(a) == calc::TimeValue::fromDays(b);
}

// Whether a reconversion of `imported` would write other times or another missing-punch count.
bool differsFromImport(const calc::PunchDayRecord& day, const ImportedDay& imported, bool CFj_auto) {
    // The group is closed and laid into a blank punch day, so that both sides can be compared
    // field by field.
    const PunchGroup::Closed closed = imported.punches.close(CFj_auto);
    calc::PunchDayRecord converted;
    PunchGroup::placeSlots(closed, converted);
    // Both arrays must name the fields in the same order, since the loop pairs them by index.
    const double stored[] = {day.Deb_jour, day.Out1, day.In1, day.Out2, day.In2, day.Out3,
                             day.In3,      day.Out4, day.In4, day.Out5, day.In5, day.Fin_jour};
    const double fresh[] = {converted.Deb_jour, converted.Out1, converted.In1, converted.Out2,
                            converted.In2,      converted.Out3, converted.In3, converted.Out4,
                            converted.In4,      converted.Out5, converted.In5, converted.Fin_jour};
    for (int i = 0; i < 12; ++i)
        if (!sameTime(stored[i], fresh[i]))
            return true;
    // Twelve equal times are not enough: a day whose missing-punch count was changed alone still
    // differs.
    return day.Pcn_manque != closed.Pcn_manque;
}

}  // namespace

QString revueReasonText(RevueReason reason, bool english) {
    const ReasonText& t = reasonText(reason);
    return QString::fromUtf8(english ? t.english : t.french);
}

QString revueReasonName(RevueReason reason) {
    return QString::fromLatin1(reasonText(reason).name);
}

Revue::Revue(db::Database& db) : m_db(db) {}

bool Revue::run() {
    m_lines.clear();
    m_lastError.clear();
    const int branch = m_period.branch;
    const QDate from = m_period.firstDate;
    const QDate to = m_period.lastDate;
    if (!from.isValid() || !to.isValid() || to < from) {
        m_lastError = QStringLiteral("La période n'est pas valide : la date de fin précède celle du début.");
        return false;
    }
    const Condition employees =
        Condition::between(QStringLiteral("Num_emp"), m_period.firstEmployee, m_period.lastEmployee);

    // Held until the method returns, so the days, the imports and the counts for closed dates are
    // read under the same scope.
    db::ReadScope scope(m_db);
    MasterLookup lookup(m_db);
    db::Table punch(m_db, QStringLiteral("punch.DB"));
    db::Table retard(m_db, QStringLiteral("Retard.DB"));
    db::Table import(m_db, QStringLiteral("Import.DB"));
    QList<db::Row> days, lateness, punches;
    db::DbError e = lookup.open();
    // An error tests true. Each later step runs only while there is none, so the first failure is
    // the one reported.
    if (!e)
        e = lookup.loadCards(branch);
    // Read at most once per object: the value found, or 0 without a system record, stays in
    // m_longDayLimit, where later runs and longDayLimit() find it.
    if (!e && !m_longDayLimit) {
        db::Table system(m_db, QStringLiteral("System.db"));
        e = system.open();
        if (!e)
            e = system.first();
        if (!e)
            m_longDayLimit = system.hasRecord() ? system.value(QStringLiteral("Hrs_max")).toDouble() : 0.0;
    }
    for (db::Table* t : {&punch, &retard, &import})
        if (!e)
            e = t->open();
    if (!e)
        e = punch.setFilter(Condition::eq(QStringLiteral("Num_succ"), branch) &&
                            Condition::between(QStringLiteral("Date_trav"), from, to) && employees);
    if (!e)
        e = punch.fetchAll(&days);
    if (!e)
        e = retard.setFilter(Condition::eq(QStringLiteral("Num_succ"), branch) &&
                             Condition::between(QStringLiteral("Date_ret"), from, to) && employees);
    if (!e)
        e = retard.fetchAll(&lateness);
    // The punches of the day after belong to the last date until the new-day hour.
    if (!e)
        e = import.setIndexName(QStringLiteral("ixImportDateTrav"));
    // The employee range is not part of this filter; it is applied further down, through the card
    // of each punch.
    if (!e)
        e = import.setFilter(Condition::eq(QStringLiteral("Num_succ"), branch) &&
                             Condition::eq(QStringLiteral("Id"), "@") &&
                             Condition::between(QStringLiteral("Date_trav"), from, to.addDays(1)));
    if (!e)
        e = import.fetchAll(&punches);
    if (e) {
        m_lastError = e.message;
        return false;
    }
    // A group keeps its punches in arrival order, which is the key's order.
    tables::sortInKeyOrder(&punches);

    std::map<DayKey, RevueLine> found;
    // Finds or opens the line of a day. A std::map does not move its elements, so the reference
    // stays valid while other lines are added. The first nonzero card number is kept.
    const auto line = [&](const QDate& date, int employee, int card) -> RevueLine& {
        RevueLine& l = found[dayKey(date, employee, card)];
        l.date = date;
        l.employee = employee;
        if (l.card == 0)
            l.card = card;
        return l;
    };
    // Two rejected punches on one day give the reason once.
    const auto mark = [](RevueLine& l, RevueReason reason) {
        if (!l.reasons.contains(reason))
            l.reasons.append(reason);
    };

    // Keyed by card, not by employee: someone with two cards has two groups on the same date, each
    // compared with its own punch day.
    std::map<std::pair<int, QDate>, ImportedDay> imported;  // by card and work date
    for (const db::Row& row : std::as_const(punches)) {
        const int cardNumber = int(row.values[ImportField::Card_id].toInt());
        const StoredCard* card = lookup.card(branch, cardNumber, &e);
        const StoredModel* model = card && !e ? lookup.model(branch, card->Model, &e) : nullptr;
        if (e) {
            m_lastError = e.message;
            return false;
        }
        const double time = row.values[ImportField::Punch_time].toDouble();
        // With Hrs_nou at 04:00, a punch at 02:30 dated the 11th belongs to the 10th, and one at
        // exactly 04:00 stays on the 11th. Without a card or a model the date is left as it is.
        const bool early =
            model && calc::TimeValue::fromDays(time) < calc::TimeValue::fromDays(model->Hrs_nou);
        const QDate date = row.values[ImportField::Date_trav].toDate().addDays(early ? -1 : 0);
        // Tested after the shift: early punches of the first date fall before the period, and
        // those of the extra day from the new-day hour on fall after it.
        if (date < from || date > to)
            continue;
        // A punch without a card has no employee to test, so it passes whatever the range.
        if (card && (card->Num_emp < m_period.firstEmployee || card->Num_emp > m_period.lastEmployee))
            continue;
        ImportedDay& day = imported[{cardNumber, date}];
        day.punches.add(time);
        // The punch is already in the group by now, so a rejected one still counts in the
        // comparison with the stored day. Other punches open no line here.
        if (row.values[ImportField::Field14].toText() == QLatin1String("E")) {
            day.rejected = true;
            RevueLine& l = line(date, card ? card->Num_emp : 0, cardNumber);
            if (card && l.name.isEmpty())
                l.name = QStringLiteral("%1 %2")
                             .arg(card->calc.Prenom.trimmed(), card->calc.Nom.trimmed())
                             .trimmed();
            mark(l, RevueReason::RejectedPunch);
        }
    }

    for (const db::Row& row : std::as_const(days)) {
        const calc::PunchDayRecord day = punchDayFromValues(row.values);
        const int cardNumber = int(row.values[PunchCol::Num_car].toInt());
        // Opened for each punch day, even one with nothing to report; the last loop removes it if
        // no reason was added.
        RevueLine& l = line(day.Date_trav, day.Num_emp, cardNumber);
        const StoredCard* card = lookup.card(branch, cardNumber, &e);
        const StoredModel* model = card && !e ? lookup.model(branch, card->Model, &e) : nullptr;
        if (e) {
            m_lastError = e.message;
            return false;
        }
        if (card && l.name.isEmpty())
            l.name =
                QStringLiteral("%1 %2").arg(card->calc.Prenom.trimmed(), card->calc.Nom.trimmed()).trimmed();
        if (day.Pcn_manque > 0)
            mark(l, RevueReason::MissingPunch);
        // A limit of 0 turns the check off. The small margin keeps a day of exactly the limit, say
        // 12 hours against 12, from being marked through rounding in the decimals.
        if (*m_longDayLimit > 0 && row.values[PunchCol::Hrs_trav].toDouble() > *m_longDayLimit + 1e-9)
            mark(l, RevueReason::LongDay);
        // The conversion leaves these blank and rebuilds a date from its imported punches: a value
        // keyed in, times that differ from the punches, or a day without any, would be lost.
        const auto it = imported.find({cardNumber, day.Date_trav});
        const bool keyedIn = std::any_of(kHandSetFields.begin(), kHandSetFields.end(),
                                         [&](int f) { return setByHand(row.values[f]); });
        // The end test must come before it->second is read. A missing model counts as CFj_auto
        // off.
        const bool byHand =
            keyedIn || it == imported.end() || differsFromImport(day, it->second, model && model->CFj_auto);
        if (byHand)
            mark(l, RevueReason::HandCorrection);
    }

    for (const db::Row& row : std::as_const(lateness)) {
        if (row.values[RetardCol::Ent_retard].toInt() <= 0 && row.values[RetardCol::Num_retard].toInt() <= 0)
            continue;  // a record kept only for a missing punch: that reason is the day's own
        // Card 0 lets the lateness join the line that a punch day opened for this employee; if
        // there is none, the new line keeps card 0.
        RevueLine& l =
            line(row.values[RetardCol::Date_ret].toDate(), int(row.values[RetardCol::Num_emp].toInt()), 0);
        if (l.name.isEmpty())
            l.name = QStringLiteral("%1 %2")
                         .arg(row.values[RetardCol::Prenom].toText().trimmed(),
                              row.values[RetardCol::Nom].toText().trimmed())
                         .trimmed();
        mark(l, RevueReason::Lateness);
    }

    tables::ClosedDates closed;
    e = closed.load(m_db, branch, from, to);
    for (const tables::ClosedDate& c : closed.all()) {
        int now = 0;
        // After a failed load this is skipped and the break below leaves the loop, so the load
        // error is kept.
        if (!e)
            e = tables::countImports(m_db, branch, c.date, &now);
        if (e)
            break;
        // With 40 imports at closing and 43 now, the line says 3; an equal or lower count gives no
        // line.
        if (now <= c.importsAtClosing)
            continue;
        RevueLine& l = line(c.date, 0, 0);
        l.name = now - c.importsAtClosing == 1
                     ? QStringLiteral("1 poinçon importé après la clôture")
                     : QStringLiteral("%1 poinçons importés après la clôture").arg(now - c.importsAtClosing);
        mark(l, RevueReason::AfterClosing);
    }
    if (e) {
        m_lastError = e.message;
        return false;
    }

    for (auto& [key, l] : found) {
        if (l.reasons.isEmpty())
            continue;
        // Reasons were added in the order the sources were read, RejectedPunch before MissingPunch
        // for instance; sorting restores the enum's order.
        std::sort(l.reasons.begin(), l.reasons.end());
        m_lines.append(std::move(l));
    }
    return true;
}

}  // namespace chronodex::punch
