#pragma once

#include <QDate>
#include <QStringList>

#include "db/database.h"
#include "db/table.h"

namespace chronodex::core {

// A small, realistic installation for trying the suite and for tests: two branches, three
// models with different rules, departments, forty employees with cards (two supervisors),
// supervisor codes, a clock per branch and model, a system record with the period selected,
// and two weeks of punch data files in the data folder's "Archive" folder, ready to import.
// The same `today` always gives the same data.
class DemoInstallation {
public:
    explicit DemoInstallation(QDate today);

    // The two weeks: Monday `periodStart()` to Sunday `periodEnd()`, ending before `today`.
    QDate periodStart() const { return m_start; }
    QDate periodEnd() const { return m_start.addDays(13); }

    db::DbError fill(db::Database& db, const QString& dataFolder, QStringList* report) const;

private:
    db::DbError fillMasterData(db::Database& db) const;
    db::DbError fillSystem(db::Table& system) const;
    db::DbError fillDepartmentsAndCodes(db::Table& dept, db::Table& code) const;
    db::DbError fillModels(db::Table& model) const;
    db::DbError fillCards(db::Table& card) const;
    db::DbError fillClocks(db::Table& clock) const;
    db::DbError writePunchFiles(const QString& dataFolder, QStringList* report) const;

    QDate m_start;
};

}  // namespace chronodex::core
