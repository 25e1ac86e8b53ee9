#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <map>
#include <utility>

#include "calc/punchdayengine.h"
#include "db/database.h"
#include "db/record.h"
#include "punchdaymapping.h"

namespace chronodex::punch {

// What one evaluation of a punch day (or the sum over days) yields for the comparison.
struct SimulationFigures {
    int days = 0;
    double workedHours = 0;   // Hrs_trav as stored: 0 when the day leaves it empty
    double premiumHours = 0;  // Hrs_prime
    int latenessMinutes = 0;  // entry lateness and absence lateness, as Retard.DB sums them

    void add(const SimulationFigures& other);
    bool operator==(const SimulationFigures&) const = default;
};

// A punch day whose figures the edited rules change: the day as stored and as the edited model
// would have it (the fields the conversion copies from the model take their edited values).
struct SimulationDay {
    QDate date;
    int card = 0;
    calc::PunchDayRecord stored;
    calc::PunchDayRecord edited;
    SimulationFigures before;
    SimulationFigures after;
};

// One employee of the model: the sums over the period, and the days that change.
struct SimulationLine {
    int employee = 0;
    QString name;  // "Prénom Nom" of the employee's card, empty without one
    SimulationFigures before;
    SimulationFigures after;
    QList<SimulationDay> changedDays;
};

// Tries a model's edited rules on a period before they are saved: every punch day of the branch
// that carries the model, in the period, is evaluated with the stored model and with the edited
// one, in memory. Nothing is written; the store is only read, in one read of the period's days.
//
// The evaluation is the conversion's (the one a recalculation of the period runs). The grouping
// of punches into days (Hrs_nou, CFj_auto) is not tried: it needs the imported punches again.
class Simulation {
public:
    explicit Simulation(db::Database& db);

    // The model row being edited: its Num_succ and Model name the stored model it is compared with.
    void setEditedModel(const QList<db::Value>& modelValues) { m_editedValues = modelValues; }
    void setPeriod(const QDate& from, const QDate& to) {
        m_from = from;
        m_to = to;
    }

    // Reads and evaluates. False when the store failed or the model is not stored: lastError().
    bool run();

    int branch() const { return m_branch; }
    const QString& modelCode() const { return m_code; }
    const QList<SimulationLine>& lines() const { return m_lines; }
    SimulationFigures totalBefore() const;
    SimulationFigures totalAfter() const;
    int changedDays() const;
    const QString& lastError() const { return m_lastError; }

    // "Pourquoi ?" of a changed day under the stored rules (first) and the edited ones: the
    // worked hours, premium hours and lateness explained from the engine's trail.
    std::pair<QString, QString> explain(const SimulationDay& day, bool english = false) const;

private:
    SimulationFigures evaluate(const calc::PunchDayRecord& day, const StoredModel& model,
                               const calc::CardRecord* card);
    calc::PunchDayRecord withEditedModel(const calc::PunchDayRecord& day) const;
    QString explainOne(const calc::PunchDayRecord& day, const StoredModel& model,
                       const calc::CardRecord* card, bool english) const;

    db::Database& m_db;
    QList<db::Value> m_editedValues;
    QDate m_from;
    QDate m_to;
    int m_branch = 0;
    QString m_code;
    StoredModel m_stored;
    StoredModel m_edited;
    std::map<int, StoredCard> m_cards;  // by card number
    calc::PunchDayEngine m_engine{calc::CalcVariant::Conversion};
    QList<SimulationLine> m_lines;
    QString m_lastError;
};

}  // namespace chronodex::punch
