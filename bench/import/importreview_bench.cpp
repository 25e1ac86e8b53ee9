// The import review window on an Import.DB of 1,000,000 rows, each case with the grid painted:
// opening it (first screen and status bar), a page down, the jump to the last row (Ctrl+End)
// and the jump to the middle (the scroll bar dragged half-way, then a row clicked there). The
// cases named .../Server run the same on a server store (CHRONODEX_TEST_PGURL; run them through
// scripts/bench-server.sh) holding the same rows, each beside its embedded case; without a
// server they report so and end.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "core/installationsetup.h"
#include "core/masterdata.h"
#include "db/database.h"
#include "db/table.h"
#include "gridwindowcases.h"
#include "import/windows/tformimport.h"
#include "teststore.h"
#include "ui/dbgrid.h"
#include "windowtestsupport.h"

using namespace chronodex;

namespace {

// Must stay a multiple of kChunk in fill(), which writes whole chunks only; the last-row and
// middle cases also count on this exact number.
constexpr int kRows = 1'000'000;

// 5,000 cards, 200 punches each, by the tens of thousands at once (one COPY each on the server),
// in one transaction.
QString fill(db::Database& db) {
    const db::TableDef* def = nullptr;
    if (db::DbError e = db::Database::tableDef(QStringLiteral("Import.DB"), &def))
        return e.message;
    // Columns are found by name, so the rows do not depend on the order of the table's fields.
    const auto field = [def](const char* name) { return def->fieldIndex(QString::fromLatin1(name)); };
    db::Transaction transaction(db);
    constexpr int kChunk = 50'000;
    // 20 chunks of 50,000 rows, so that at most one chunk is held in memory as rows at a time.
    for (int first = 0; first < kRows; first += kChunk) {
        QList<db::Row> rows;
        for (int i = first; i < first + kChunk; ++i) {
            // One value for each field of the table; those not set below keep the default Value.
            db::Row row{0, QList<db::Value>(def->fields.size())};
            row.values[field("Num_succ")] = 1;
            row.values[field("Card_id")] = 10000 + i % 5000;
            // 20,000 rows a day, four for each card, over 50 days from 5 January to 23 February
            // 2026.
            row.values[field("Date_trav")] = QDate(2026, 1, 5).addDays(i / 20000);
            // A half-hour step for each 5,000 rows, from 7:00 to 16:30, stored as a fraction of a
            // day. Row 25,001 is card 10001 on 6 January, step 5: 420 + 150 = 570 minutes, or
            // 9:30. The four steps of a day differ, so no card has the same date and time twice.
            row.values[field("Punch_time")] = (420 + (i / 5000) % 20 * 30) / 1440.0;
            row.values[field("Code_val")] = 0;
            row.values[field("Id")] = QStringLiteral("@");
            rows.append(std::move(row));
        }
        if (db::DbError e = db.insertRows(*def, rows))
            return e.message;
    }
    if (db::DbError e = transaction.commit())
        return e.message;
    return {};
}

// A filled store and the master data opened on it. An empty `error` means it is ready; otherwise
// `md` may be null. `dir` comes first because the path of `aliases` is made from it, and `md`
// comes last so that it is destroyed before the things it was built on.
struct Fixture {
    QTemporaryDir dir;
    db::AliasStore aliases{dir.filePath("chronodex.ini")};
    std::unique_ptr<TestStore> server;
    std::unique_ptr<core::TMasterData> md;
    QString error;

    explicit Fixture(StoreKind kind) {
        core::InstallationSetup setup;
        setup.dataFolder = dir.filePath("data");
        if (kind == StoreKind::Server) {
            server = std::make_unique<TestStore>(StoreKind::Server, dir.path());
            error = server->skipReason();
            if (!error.isEmpty())
                return;
            setup.dataFolder = server->location();
            setup.exportFolder = dir.filePath("export");
        }
        setup.demo = false;
        setup.today = testing::DemoFolder::today();
        QStringList report;
        // The set-up runs first because TMasterData is then opened through the same alias store.
        if (db::DbError e = setup.run(aliases, &report)) {
            error = e.message;
            return;
        }
        md = std::make_unique<core::TMasterData>(aliases);
        error = fill(md->database());
    }
};

Fixture* fixture(benchmark::State& state, StoreKind kind) {
    // Built on the first call whichever kind is asked for; the server store is built only when a
    // server case runs.
    static Fixture embedded(StoreKind::Embedded);
    static std::unique_ptr<Fixture> server;
    // A fixture that failed is kept with its error, so later server cases report it without a new
    // attempt.
    if (kind == StoreKind::Server && !server)
        server = std::make_unique<Fixture>(StoreKind::Server);
    Fixture* f = kind == StoreKind::Server ? server.get() : &embedded;
    if (!f->error.isEmpty()) {
        state.SkipWithError(qPrintable(f->error));
        return nullptr;
    }
    // The store the window reads, to tell the two apart in the results.
    state.SetLabel(db::Database::isServerStore(f->md->database().folder()) ? "server store" : "data folder");
    return f;
}

// The closure holds only the pointer, which stays valid because the fixtures are static. The fixed
// size keeps the number of visible rows the same for both stores, and the events are processed so
// that the window is shown before it is handed over.
auto windowOpener(Fixture* f) {
    return [f] {
        auto w = std::make_unique<import::TFormImport>(*f->md);
        w->resize(1100, 700);
        w->show();
        QApplication::processEvents();
        return w;
    };
}

void BM_ImportReviewOpen(benchmark::State& state, StoreKind kind) {
    // Null means that fixture() has already marked the case as skipped.
    if (Fixture* f = fixture(state, kind))
        bench::gridWindowOpen(state, windowOpener(f));
}
BENCHMARK_CAPTURE(BM_ImportReviewOpen, Embedded, StoreKind::Embedded)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ImportReviewOpen, Server, StoreKind::Server)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ImportReviewNextPage(benchmark::State& state, StoreKind kind) {
    if (Fixture* f = fixture(state, kind))
        bench::gridWindowPageDown(state, windowOpener(f));
}
// A fixed count replaces the library's own search for one, so both stores go through the same 200
// iterations.
BENCHMARK_CAPTURE(BM_ImportReviewNextPage, Embedded, StoreKind::Embedded)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(200)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ImportReviewNextPage, Server, StoreKind::Server)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(200)
    ->UseRealTime();

void BM_ImportReviewLastRow(benchmark::State& state, StoreKind kind) {
    if (Fixture* f = fixture(state, kind))
        bench::gridWindowLastRow(state, windowOpener(f), kRows);
}
BENCHMARK_CAPTURE(BM_ImportReviewLastRow, Embedded, StoreKind::Embedded)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ImportReviewLastRow, Server, StoreKind::Server)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->UseRealTime();

// Opening, checking and closing the window are done with the clock stopped; the scroll, the click
// and their painting are timed.
void BM_ImportReviewMiddle(benchmark::State& state, StoreKind kind) {
    Fixture* f = fixture(state, kind);
    if (!f)
        return;
    const auto openWindow = windowOpener(f);
    constexpr int kMiddle = kRows / 2;
    for (auto _ : state) {
        state.PauseTiming();
        auto w = openWindow();
        QTableView* grid = w->grid();
        state.ResumeTiming();
        QScrollBar* bar = grid->verticalScrollBar();
        // Moves the view but not the current row. The value serves as a row number, as in a grid
        // that scrolls by item.
        bar->setValue(kMiddle);
        // Lets the grid paint at the new place before the click, as it would for a user; otherwise
        // both steps could end in one paint.
        QApplication::processEvents();
        grid->setCurrentIndex(grid->model()->index(kMiddle, 0));
        QApplication::processEvents();
        state.PauseTiming();
        // The panel counts from one: index 500,000 must show as 500001.
        if (w->statusPanel(1) != QString::number(kMiddle + 1))
            state.SkipWithError("not on the middle row");
        w.reset();
        state.ResumeTiming();
    }
}
// Each pass opens a new window outside the timing, so a fixed ten keeps the whole run short
// whatever the timed part takes.
BENCHMARK_CAPTURE(BM_ImportReviewMiddle, Embedded, StoreKind::Embedded)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ImportReviewMiddle, Server, StoreKind::Server)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // Set before QApplication, which picks its platform when constructed; the windows then need no
    // display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The windows need an application object, which BENCHMARK_MAIN would not create. The fixtures
    // are built later, inside the first case that runs.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
