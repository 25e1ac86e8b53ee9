// The punch editing window's work on a punch.DB of 1,000,000 days (2 branches, 500 employees,
// 1,000 dates): opening on the last day with its record number and count, a search by employee
// number with its count, and a field change to recomputed labels. The cases named .../Server run
// the same on a server copy of the store (CHRONODEX_TEST_PGURL; run them through
// scripts/bench-server.sh); without a server they report so and end.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <memory>

#include "db/database.h"
#include "db/table.h"
#include "punch/punchdaymapping.h"
#include "punch/puncheditor.h"
#include "teststore.h"

using namespace chronodex;

namespace {

// The three counts multiply to 2 * 1000 * 500 = 1,000,000 stored days. kBranches * kDates is also
// the count the search case expects, so a change here carries through to that check.
constexpr int kBranches = 2;
constexpr int kEmployees = 500;
constexpr int kDates = 1000;
const QDate kFirst(2024, 1, 1);

// Gives a time of day as a fraction of a day, the form the punch fields are filled with: hm(12, 0)
// is 720 / 1440 = 0.5.
double hm(int h, int m) {
    return (h * 60 + m) / 1440.0;
}

// The folder is declared before the database, and members are destroyed in reverse order, so the
// database goes first and its files are removed after it.
struct Fixture {
    QTemporaryDir dir;
    db::Database db;

    Fixture() {
        (void)db::Database::createDataFolder(dir.filePath("data"));
        (void)db.open(dir.filePath("data"));
        db::Table model(db, QStringLiteral("Model.DB"));
        (void)model.open();
        // Each branch gets its own model record under the same name, JOUR, which the days stored
        // below carry in Modele.
        for (int b = 1; b <= kBranches; ++b) {
            (void)model.append();
            (void)model.setValue(QStringLiteral("Num_succ"), b);
            (void)model.setValue(QStringLiteral("Model"), QStringLiteral("JOUR"));
            (void)model.setValue(QStringLiteral("Thresh_deb"), 5);
            (void)model.setValue(QStringLiteral("Au_deb"), 15);
            (void)model.setValue(QStringLiteral("Min_pause"), 15);
            (void)model.setValue(QStringLiteral("M3"), 30);
            (void)model.setValue(QStringLiteral("M6"), 45);
            (void)model.setValue(QStringLiteral("Din30"), 30);
            (void)model.setValue(QStringLiteral("Din60"), 60);
            (void)model.post();
        }
        const db::TableDef* def = nullptr;
        (void)db::Database::tableDef(QStringLiteral("punch.DB"), &def);
        // One transaction spans all the inserts and is committed once after the loops, instead of
        // a commit for each of the million records.
        db::Transaction transaction(db);
        // Days go in by branch, then date, then employee. Dates run without a gap, weekends
        // included, from 2024-01-01 to 999 days later, 2026-09-26, so every employee has exactly
        // one day per date in each branch.
        for (int b = 1; b <= kBranches; ++b)
            for (int d = 0; d < kDates; ++d)
                for (int e = 1; e <= kEmployees; ++e) {
                    punch::NewPunchDay n;
                    n.day.Num_succ = b;
                    n.day.Date_trav = kFirst.addDays(d);
                    n.day.Succ_rsp = b;
                    n.day.Num_emp = e;
                    n.day.Num_dep = 10;
                    n.day.Deb_arrond = QStringLiteral("Q");
                    n.day.Fin_arrond = QStringLiteral("Q");
                    // The start varies from 8:00 to 8:19 and the return from the break from 12:30
                    // to 12:39, depending on the employee alone. Employee 37 starts at 8:17 (37 %
                    // 20) and returns at 12:37 (37 % 10).
                    n.day.Deb_jour = hm(8, e % 20);
                    n.day.Out1 = hm(12, 0);
                    n.day.In1 = hm(12, 30 + e % 10);
                    n.day.Fin_jour = hm(16, 30);
                    n.Modele = QStringLiteral("JOUR");
                    n.finJourWritten = true;
                    (void)punch::insertRecord(db, *def, punch::punchDayValues(n));
                }
        (void)transaction.commit();
    }
};

Fixture& fixture() {
    // Built on the first call and kept until the program ends. The cases call this before their
    // timed loop, so the long fill is not part of any result.
    static Fixture f;
    return f;
}

// The same days copied once to a database of the test server.
struct ServerCopy {
    // Calling fixture() in this initializer makes sure the embedded store is filled before the
    // constructor body copies it.
    TestStore store{StoreKind::Server, fixture().dir.path()};
    db::Database db;
    QString error;

    ServerCopy() {
        // An empty error means that all went well so far. The copy and the open run only while it
        // is still empty, so the first failure is the one kept and reported.
        error = store.skipReason();
        if (error.isEmpty())
            if (db::DbError e = db::Database::copyStore(fixture().dir.filePath("data"), store.location()))
                error = e.message;
        if (error.isEmpty())
            if (db::DbError e = db.open(store.location()))
                error = e.message;
    }
};

db::Database* store(benchmark::State& state, StoreKind kind) {
    if (kind == StoreKind::Embedded)
        return &fixture().db;
    // Created only when a server case first asks for it, so a run of the embedded cases alone
    // makes no copy. A failure is kept too: later calls report the same error without trying
    // again.
    static ServerCopy server;
    if (!server.error.isEmpty()) {
        // The error text goes to the benchmark state and the caller gets null, on which it must
        // return before entering its loop.
        state.SkipWithError(qPrintable(server.error));
        return nullptr;
    }
    return &server.db;
}

// Names are found by position and start with Sunday, unlike QDate::dayOfWeek, which counts from 1
// for Monday to 7 for Sunday.
const QStringList kWeekdays = {"Dimanche", "Lundi", "Mardi", "Mercredi", "Jeudi", "Vendredi", "Samedi"};

void BM_OpenOnTheLastDay(benchmark::State& state, StoreKind kind) {
    db::Database* db = store(state, kind);
    if (!db)
        return;
    for (auto _ : state) {
        // A new editor is built in each iteration, so the time covers construction, opening and
        // destruction, and nothing loaded by one round helps the next through the editor.
        punch::PunchEditor editor(*db, db::DateFormat(), kWeekdays);
        // A result that tests true is an error here, as with db::DbError elsewhere in these
        // benchmarks.
        if (editor.open())
            state.SkipWithError("open failed");
        // The record number, the count and the worked hours are read inside the loop because they
        // belong to the measured work. DoNotOptimize keeps the compiler from dropping the unused
        // values.
        benchmark::DoNotOptimize(editor.TblPunch().recNo());
        benchmark::DoNotOptimize(editor.TblPunch().recordCount());
        benchmark::DoNotOptimize(editor.view().workedHours);
    }
}
BENCHMARK_CAPTURE(BM_OpenOnTheLastDay, Embedded, StoreKind::Embedded)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// Real time is what counts here: the CPU time of this process would leave out the time spent
// waiting for the server.
BENCHMARK_CAPTURE(BM_OpenOnTheLastDay, Server, StoreKind::Server)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SearchByEmployee(benchmark::State& state, StoreKind kind) {
    db::Database* db = store(state, kind);
    if (!db)
        return;
    // One editor, opened outside the timing, serves all the searches, unlike in the opening case.
    punch::PunchEditor editor(*db, db::DateFormat(), kWeekdays);
    (void)editor.open();
    int employee = 1;
    for (auto _ : state) {
        punch::PunchSearch search;
        search.employee = employee;
        // Steps through 1 to 500 and wraps to 1 (500 % 500 + 1), so successive searches ask for
        // different employees and each number exists.
        employee = employee % kEmployees + 1;
        if (editor.search(search))
            state.SkipWithError("search failed");
        benchmark::DoNotOptimize(editor.TblPunch().recNo());
        // An employee has one day per date in each branch, so the search must find 2 * 1000 =
        // 2,000 records. Another count ends the case with an error instead of timing a wrong
        // result.
        if (editor.TblPunch().recordCount() != kBranches * kDates)
            state.SkipWithError("wrong count");
    }
}
BENCHMARK_CAPTURE(BM_SearchByEmployee, Embedded, StoreKind::Embedded)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_SearchByEmployee, Server, StoreKind::Server)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FieldChangeToLabels(benchmark::State& state) {
    Fixture& f = fixture();
    punch::PunchEditor editor(f.db, db::DateFormat(), kWeekdays);
    (void)editor.open();
    db::Table& t = editor.TblPunch();
    (void)t.edit();
    int minute = 0;
    for (auto _ : state) {
        // The minute runs 1, 2, up to 29, then 0, so each assignment differs from the one before
        // and never repeats the value already in the field.
        minute = (minute + 1) % 30;
        (void)t.setValue(punch::PunchCol::Deb_jour, hm(8, minute));
        // Reading the view after the assignment takes the measurement through to the recomputed
        // label, not just the field change.
        benchmark::DoNotOptimize(editor.view().roundedStart);
    }
    // The edit is dropped, not posted, since the fixture's store is shared with the other cases.
    t.cancel();
}
BENCHMARK(BM_FieldChangeToLabels)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
