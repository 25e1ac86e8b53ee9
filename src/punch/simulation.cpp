/*
 * Evaluates a model's stored punch days twice, with the stored rules and with an edited copy, and
 * totals hours, premiums and lateness per employee. The edited days are copies in memory, and only
 * days whose figures differ are kept in detail. run() also keeps both models and the cards it met,
 * because explain() evaluates a kept day again from them; call it only after a successful run,
 * with a day from that run.
 */
#include "simulation.h"

#include <algorithm>
#include <cmath>

#include "db/readscope.h"
#include "db/table.h"
#include "masterlookup.h"
#include "punchexplanation.h"

namespace chronodex::punch {

namespace {

using db::Condition;

// Hours are stored as decimals that come out of the same arithmetic: a difference below this is
// the same value.
bool sameHours(double a, double b) {
    // One minute is about 0.0167 hour, far above this margin, so no real change is hidden.
    return std::abs(a - b) < 1e-9;
}

// The day count is left out, since each evaluated day has 1; lateness must match exactly.
bool sameFigures(const SimulationFigures& a, const SimulationFigures& b) {
    return sameHours(a.workedHours, b.workedHours) && sameHours(a.premiumHours, b.premiumHours) &&
           a.latenessMinutes == b.latenessMinutes;
}

// The outer trim removes the space left by the join when one of the two names is blank.
QString cardName(const calc::CardRecord& card) {
    return QStringList{card.Prenom.trimmed(), card.Nom.trimmed()}.join(QLatin1Char(' ')).trimmed();
}

}  // namespace

// Serves both for the days of a line and for the lines of a total. As each evaluation brings 1
// day, `days` counts punch days, not distinct dates.
void SimulationFigures::add(const SimulationFigures& other) {
    days += other.days;
    workedHours += other.workedHours;
    premiumHours += other.premiumHours;
    latenessMinutes += other.latenessMinutes;
}

Simulation::Simulation(db::Database& db) : m_db(db) {
    m_engine.setTrailEnabled(false);
}

bool Simulation::run() {
    m_lines.clear();
    m_cards.clear();
    m_lastError.clear();
    const db::TableDef* modelDef = nullptr;
    if (db::DbError e = db::Database::tableDef(QStringLiteral("Model.DB"), &modelDef)) {
        m_lastError = e.message;
        return false;
    }
    // Values are found by field position, so the list must have one value for each field of the
    // model table.
    if (m_editedValues.size() != modelDef->fields.size()) {
        m_lastError = QStringLiteral("Le modèle modifié n'a pas les champs d'un modèle.");
        return false;
    }
    if (!m_from.isValid() || !m_to.isValid() || m_to < m_from) {
        m_lastError =
            QStringLiteral("La période à simuler n'est pas valide : la date de fin précède celle du début.");
        return false;
    }
    const db::Row editedRow{0, m_editedValues};
    m_edited = modelFromRow(*modelDef, editedRow);
    // Branch and code come from the edited values, and they choose both the stored model to
    // compare with and the days to read.
    m_branch = int(m_editedValues.value(modelDef->fieldIndex(QStringLiteral("Num_succ"))).toInt());
    m_code = m_editedValues.value(modelDef->fieldIndex(QStringLiteral("Model"))).toText();

    // One view of the store for the model, the cards and the days, so that the days are compared
    // with the rules they were read with.
    db::ReadScope scope(m_db);
    MasterLookup lookup(m_db);
    db::DbError error = lookup.open();
    const StoredModel* stored = error ? nullptr : lookup.model(m_branch, m_code, &error);
    // A null model without an error means that it does not exist, which gets its own message; a
    // store error is reported further down.
    if (!error && !stored) {
        m_lastError = QStringLiteral(
                          "Le modèle %1 n'existe pas dans la succursale %2 : enregistrez-le avant de "
                          "simuler une modification.")
                          .arg(m_code)
                          .arg(m_branch);
        return false;
    }
    if (!error)
        error = lookup.loadCards(m_branch);
    db::Table punch(m_db, QStringLiteral("punch.DB"));
    QList<db::Row> rows;
    if (!error)
        error = punch.open();
    // Days are chosen by the model recorded on them, not by the one their card has now.
    if (!error)
        error = punch.setFilter(Condition::eq(QStringLiteral("Num_succ"), m_branch) &&
                                Condition::eq(QStringLiteral("Modele"), m_code) &&
                                Condition::between(QStringLiteral("Date_trav"), m_from, m_to));
    if (!error)
        error = punch.fetchAll(&rows);
    if (error) {
        m_lastError = error.message;
        return false;
    }
    // Copied, because the lookup ends with this method while explain() needs the model later.
    m_stored = *stored;

    // Ordered by employee number, which gives the order of the lines; several cards of one
    // employee add up in one line.
    std::map<int, SimulationLine> byEmployee;
    for (const db::Row& row : std::as_const(rows)) {
        const calc::PunchDayRecord day = punchDayFromValues(row.values);
        const int cardNumber = int(row.values.value(PunchCol::Num_car).toInt());
        db::DbError cardError;
        const StoredCard* card = lookup.card(m_branch, cardNumber, &cardError);
        if (cardError) {
            m_lastError = cardError.message;
            return false;
        }
        if (card)
            m_cards.try_emplace(cardNumber, *card);
        // A day whose card is not found is still evaluated, with a null card.
        const calc::CardRecord* calcCard = card ? &card->calc : nullptr;

        SimulationDay d;
        d.date = day.Date_trav;
        d.card = cardNumber;
        d.stored = day;
        d.edited = withEditedModel(day);
        // The figures before the edit are computed again rather than taken from the stored hours,
        // so both sides come from the same engine and differ only through the model.
        d.before = evaluate(d.stored, m_stored, calcCard);
        d.after = evaluate(d.edited, m_edited, calcCard);

        SimulationLine& line = byEmployee[day.Num_emp];
        line.employee = day.Num_emp;
        if (line.name.isEmpty() && card)
            line.name = cardName(card->calc);
        // Unchanged days count in the totals too. Both sums are taken before the day is moved into
        // the list.
        line.before.add(d.before);
        line.after.add(d.after);
        if (!sameFigures(d.before, d.after))
            line.changedDays.append(std::move(d));
    }
    for (auto& [employee, line] : byEmployee) {
        std::sort(line.changedDays.begin(), line.changedDays.end(),
                  [](const SimulationDay& a, const SimulationDay& b) { return a.date < b.date; });
        m_lines.append(std::move(line));
    }
    return true;
}

// A stored day carries the rounding modes, the allowances and the profile flags the conversion
// copied from its model. A field the edit changes takes the edited value, as a reconversion would
// give it; one the edit leaves alone keeps the day's own value, which a supervisor may have set.
calc::PunchDayRecord Simulation::withEditedModel(const calc::PunchDayRecord& day) const {
    calc::PunchDayRecord d = day;
    if (m_edited.Deb_arrond != m_stored.Deb_arrond)
        d.Deb_arrond = m_edited.Deb_arrond;
    if (m_edited.Fin_arrond != m_stored.Fin_arrond)
        d.Fin_arrond = m_edited.Fin_arrond;
    // If the stored model has 5 and the day 10, an edited model with 5 keeps the 10, while one
    // with 8 gives 8.
    if (m_edited.Min_av != m_stored.Min_av)
        d.Min_av = m_edited.Min_av;
    if (m_edited.Min_ap != m_stored.Min_ap)
        d.Min_ap = m_edited.Min_ap;
    // The profile flags have another name on the day: CHrs_deb_emp of the model is CProfil_deb
    // there, and CHrs_fin_emp is CProfil_fin.
    if (m_edited.CHrs_deb_emp != m_stored.CHrs_deb_emp)
        d.CProfil_deb = m_edited.CHrs_deb_emp;
    if (m_edited.CHrs_fin_emp != m_stored.CHrs_fin_emp)
        d.CProfil_fin = m_edited.CHrs_fin_emp;
    return d;
}

SimulationFigures Simulation::evaluate(const calc::PunchDayRecord& day, const StoredModel& model,
                                       const calc::CardRecord* card) {
    m_engine.evaluate(day, &model.rules, card);
    const calc::PunchDayResults& r = m_engine.results();
    SimulationFigures f;
    f.days = 1;
    // Hours that the engine did not mark as written count as 0.
    f.workedHours = r.hrsTravWritten ? r.workedHours : 0;
    f.premiumHours = r.hrsPrimeWritten ? r.premiumHours : 0;
    // Entry lateness of 5 and Min_retard of 3 give 8; without a tardiness record the lateness
    // stays 0.
    if (const std::optional<calc::TardinessRecord> late = m_engine.tardinessRecord())
        f.latenessMinutes = late->Ent_retard + late->Min_retard;
    return f;
}

SimulationFigures Simulation::totalBefore() const {
    SimulationFigures t;
    for (const SimulationLine& line : m_lines)
        t.add(line.before);
    return t;
}

SimulationFigures Simulation::totalAfter() const {
    SimulationFigures t;
    for (const SimulationLine& line : m_lines)
        t.add(line.after);
    return t;
}

int Simulation::changedDays() const {
    int n = 0;
    for (const SimulationLine& line : m_lines)
        n += int(line.changedDays.size());
    return n;
}

// The first text is for the stored rules, the second for the edited ones. A card that the run did
// not find is passed as null, as it was then.
std::pair<QString, QString> Simulation::explain(const SimulationDay& day, bool english) const {
    const auto it = m_cards.find(day.card);
    const calc::CardRecord* card = it != m_cards.end() ? &it->second.calc : nullptr;
    return {explainOne(day.stored, m_stored, card, english), explainOne(day.edited, m_edited, card, english)};
}

QString Simulation::explainOne(const calc::PunchDayRecord& day, const StoredModel& model,
                               const calc::CardRecord* card, bool english) const {
    // An engine of its own with the trail on: the run's engine keeps it off for speed.
    calc::PunchDayEngine engine(calc::CalcVariant::Conversion);
    engine.evaluate(day, &model.rules, card);
    QStringList parts;
    for (PunchWhy what : {PunchWhy::WorkedHours, PunchWhy::PremiumHours, PunchWhy::EntryLateness})
        parts << explainPunchValue(engine, day, &model.rules, card, what, 0, english).text(english);
    // Absences are numbered from 1 but stored from index 0. Those without lateness are left out,
    // whereas the three values above are explained even when they are zero.
    for (int absence = 1; absence <= 5; ++absence)
        if (engine.results().breakLateness[absence - 1] != 0)
            parts << explainPunchValue(engine, day, &model.rules, card, PunchWhy::BreakLateness, absence,
                                       english)
                         .text(english);
    return parts.join(QStringLiteral("\n\n"));
}

}  // namespace chronodex::punch
