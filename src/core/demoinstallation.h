#pragma once

#include <QDate>
#include <QStringList>

#include "db/database.h"
#include "db/table.h"
#include "fileio/hostplatform.h"

namespace chronodex::core {

// A small, realistic installation for trying the suite and for tests: two branches, three
// models with different rules, departments, forty employees with cards (two supervisors),
// supervisor codes, a clock per branch and model, a system record with the period selected,
// and two weeks of punch data files in the data folder's "Archive" folder, ready to import.
// Each clock's punches of the two weeks are also written as the record packets its clock would
// send (the records file of clocksim, "Clocks/COMn.txt"), so that the demo can be polled from
// simulated clocks. The same `today` always gives the same data.
class DemoInstallation {
public:
    explicit DemoInstallation(QDate today);

    // The two weeks: Monday `periodStart()` to Sunday `periodEnd()`, ending before `today`.
    QDate periodStart() const { return m_start; }
    QDate periodEnd() const { return m_start.addDays(13); }

    db::DbError fill(db::Database& db, const QString& dataFolder, QStringList* report) const;

    // The records file of the simulated clock on `port` ("COM1") of a demo data folder:
    // Clocks/COM1.txt, and Clocks/COM1-records.txt on Windows, where a file named COM1 (whatever
    // its extension) is the serial port itself.
    static QString clockRecordsPath(const QString& dataFolder, const QString& port,
                                    fileio::HostPlatform platform = fileio::kHostPlatform);

private:
    db::DbError fillMasterData(db::Database& db) const;
    db::DbError fillSystem(db::Table& system) const;
    db::DbError fillDepartmentsAndCodes(db::Table& dept, db::Table& code) const;
    db::DbError fillModels(db::Table& model) const;
    db::DbError fillCards(db::Table& card) const;
    db::DbError fillClocks(db::Table& clock) const;
    db::DbError writePunchFiles(const QString& dataFolder, QStringList* report) const;
    // `records`: the record packets of each clock, in the order of the clock table.
    db::DbError writeClockRecords(const QString& dataFolder, const QByteArray* records,
                                  QStringList* report) const;

    QDate m_start;
};

}  // namespace chronodex::core
