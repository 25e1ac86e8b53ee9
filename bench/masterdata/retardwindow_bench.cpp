// The tardiness window on a Retard.DB of 1,000,000 rows: opening it (the grid's first screen and
// the status bar), a page down and a jump to the last row, each with the grid painted.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTest>
#include <memory>

#include "core/masterdata.h"
#include "db/table.h"
#include "gridwindowcases.h"
#include "masterdata/tformretard.h"
#include "windowtestsupport.h"

using namespace chronodex;

namespace {

// Measures how the tardiness window copes with a very large table. The first call of fixture()
// fills one store, which all three cases share, and each case makes that call before handing
// openWindow to a grid helper that does the timing. The program has its own main because the
// windows need a QApplication alive while the benchmarks run.
constexpr int kRows = 1'000'000;
constexpr int kEmployees = 1000;

struct Fixture {
    testing::DemoFolder demo;
    std::unique_ptr<core::TMasterData> md;

    Fixture() {
        (void)demo.make(false);
        md = std::make_unique<core::TMasterData>(demo.aliases);
        db::Table t(md->database(), QStringLiteral("Retard.DB"));
        (void)t.open();
        db::Transaction transaction(md->database());
        // Values are set by field position, so this loop depends on the column order of the table.
        // Each block of 1,000 rows is one date, from 1 January 2024 to 26 September 2026. Row
        // 1,001 gets 2 in field 0, 101 in field 1, 2 January 2024 in field 2 and 11 in field 3. As
        // 1,000 is even, a given number in field 1 always comes with the same value in field 0.
        for (int i = 0; i < kRows; ++i) {
            (void)t.append();
            (void)t.setValue(0, 1 + i % 2);
            (void)t.setValue(1, 100 + i % kEmployees);
            (void)t.setValue(2, QDate(2024, 1, 1).addDays(i / kEmployees));
            (void)t.setValue(3, i % 45);
            (void)t.setValue(4, 1);
            (void)t.setValue(5, i % 2);
            (void)t.setValue(6, 0);
            (void)t.setValue(7, 1 + i % 2);
            (void)t.setValue(8, 10);
            (void)t.setValue(9, QStringLiteral("Marie"));
            (void)t.setValue(10, QStringLiteral("Tremblay"));
            (void)t.post();
        }
        (void)transaction.commit();
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

std::unique_ptr<masterdata::TFormRetard> openWindow() {
    auto w = std::make_unique<masterdata::TFormRetard>(*fixture().md);
    // A fixed size keeps the painted area the same from one run to the next.
    w->resize(1000, 700);
    w->show();
    QApplication::processEvents();
    return w;
}

void BM_RetardOpen(benchmark::State& state) {
    fixture();
    bench::gridWindowOpen(state, openWindow);
}
BENCHMARK(BM_RetardOpen)->Unit(benchmark::kMillisecond);

void BM_RetardPageDown(benchmark::State& state) {
    fixture();
    bench::gridWindowPageDown(state, openWindow);
}
BENCHMARK(BM_RetardPageDown)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_RetardLastRow(benchmark::State& state) {
    fixture();
    bench::gridWindowLastRow(state, openWindow, kRows);
}
BENCHMARK(BM_RetardLastRow)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Runs after QApplication has taken its own options out of argc and argv, and reads the
    // benchmark options from what remains.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
