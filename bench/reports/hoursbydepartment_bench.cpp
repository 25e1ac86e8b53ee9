// Refilling the hours by department work table for a year of weekly periods: 20 departments,
// 200 employees booking hours on each working day (about 52,000 Hrsdept.DB records), 52 periods.
// The window runs this on the GUI thread, so it must stay well under a second.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "db/database.h"
#include "db/record.h"
#include "reports/hoursbydepartment.h"

using namespace chronodex;

namespace {

// A Monday, so the 364 days filled from here make exactly 52 whole weeks, one for each requested
// period.
const QDate kFirstDay(2026, 1, 5);

class YearOfHours {
public:
    // The store is filled on the first call, which the benchmark makes before its timed loop, and
    // is then kept for the whole run.
    static YearOfHours& get() {
        static YearOfHours year;
        return year;
    }
    db::Database db;

private:
    YearOfHours() {
        (void)db::Database::createDataFolder(m_dir.filePath("data"));
        (void)db.open(m_dir.filePath("data"));
        const db::TableDef* dept = nullptr;
        const db::TableDef* hours = nullptr;
        (void)db::Database::tableDef("Departement.db", &dept);
        (void)db::Database::tableDef("Hrsdept.DB", &hours);
        db::Transaction tx(db);
        for (int d = 1; d <= 20; ++d) {
            db::Row row;
            // Departments are numbered 10, 20, up to 200. Row values are positional, so they must
            // follow the field order of the table definition.
            row.values = {db::Value(d * 10), db::Value(QStringLiteral("Département %1").arg(d)),
                          db::Value(false)};
            (void)db.insertRow(*dept, row);
        }
        for (int day = 0; day < 364; ++day) {
            const QDate date = kFirstDay.addDays(day);
            if (date.dayOfWeek() > 5)
                continue;
            for (int e = 1; e <= 200; ++e) {
                db::Row row;
                // e % 20 spreads the 200 employees evenly, 10 to a department: employee 20 goes to
                // department 10 and employee 19 to department 200. With 260 working days this
                // makes 52,000 records.
                row.values = {db::Value(1), db::Value(date), db::Value(10 * (1 + e % 20)),
                              db::Value(e), db::Value("R"),  db::Value(8.0)};
                (void)db.insertRow(*hours, row);
            }
        }
        (void)tx.commit();
    }
    QTemporaryDir m_dir;
};

void BM_FillYearOfWeeks(benchmark::State& state) {
    YearOfHours& year = YearOfHours::get();
    reports::HoursByDepartmentRequest request;
    request.branch = 1;
    request.firstDate = kFirstDay;
    // The range 0 to 9999 takes in all the departments, 10 to 200, so no hours are filtered out by
    // department.
    request.firstDepartment = 0;
    request.lastDepartment = 9999;
    request.periods = 52;
    for (auto _ : state) {
        int rows = 0;
        // The hours stay the same between iterations, so each one refills the work table from the
        // same input.
        if (db::DbError e = reports::fillHoursByDepartment(year.db, request, &rows))
            state.SkipWithError(e.message.toStdString().c_str());
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_FillYearOfWeeks)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
