// The import review window on an Import.DB of 1,000,000 rows, each case with the grid painted:
// opening it (first screen and status bar), a page down, the jump to the last row (Ctrl+End)
// and the jump to the middle (the scroll bar dragged half-way, then a row clicked there).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <memory>

#include "core/masterdata.h"
#include "db/database.h"
#include "db/table.h"
#include "gridwindowcases.h"
#include "import/windows/tformimport.h"
#include "ui/dbgrid.h"
#include "windowtestsupport.h"

using namespace chronodex;

namespace {

constexpr int kRows = 1'000'000;

// 5,000 cards, 200 punches each, straight into the store in one transaction.
struct Fixture {
    testing::DemoFolder demo;
    std::unique_ptr<core::TMasterData> md;

    Fixture() {
        (void)demo.make(false);
        md = std::make_unique<core::TMasterData>(demo.aliases);
        db::Database& db = md->database();
        db::Table t(db, "Import.DB");
        (void)t.open();
        db::Transaction transaction(db);
        db::Row row{0, QList<db::Value>(t.def().fields.size())};
        const auto set = [&](const char* field, const db::Value& v) { row.values[t.fieldIndex(field)] = v; };
        for (int i = 0; i < kRows; ++i) {
            set("Num_succ", 1);
            set("Card_id", 10000 + i % 5000);
            set("Date_trav", QDate(2026, 1, 5).addDays(i / 20000));
            set("Punch_time", (420 + (i / 5000) % 20 * 30) / 1440.0);
            set("Code_val", 0);
            set("Id", "@");
            (void)db.insertRow(t.def(), row);
        }
        (void)transaction.commit();
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

std::unique_ptr<import::TFormImport> openWindow() {
    auto w = std::make_unique<import::TFormImport>(*fixture().md);
    w->resize(1100, 700);
    w->show();
    QApplication::processEvents();
    return w;
}

void BM_ImportReviewOpen(benchmark::State& state) {
    fixture();
    bench::gridWindowOpen(state, openWindow);
}
BENCHMARK(BM_ImportReviewOpen)->Unit(benchmark::kMillisecond);

void BM_ImportReviewNextPage(benchmark::State& state) {
    fixture();
    bench::gridWindowPageDown(state, openWindow);
}
BENCHMARK(BM_ImportReviewNextPage)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_ImportReviewLastRow(benchmark::State& state) {
    fixture();
    bench::gridWindowLastRow(state, openWindow, kRows);
}
BENCHMARK(BM_ImportReviewLastRow)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_ImportReviewMiddle(benchmark::State& state) {
    fixture();
    constexpr int kMiddle = kRows / 2;
    for (auto _ : state) {
        state.PauseTiming();
        auto w = openWindow();
        QTableView* grid = w->grid();
        state.ResumeTiming();
        QScrollBar* bar = grid->verticalScrollBar();
        bar->setValue(kMiddle);
        QApplication::processEvents();
        grid->setCurrentIndex(grid->model()->index(kMiddle, 0));
        QApplication::processEvents();
        state.PauseTiming();
        if (w->statusPanel(1) != QString::number(kMiddle + 1))
            state.SkipWithError("not on the middle row");
        w.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ImportReviewMiddle)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
