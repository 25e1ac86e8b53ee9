// The tardiness window on a Retard.DB of 1,000,000 rows: opening it (the grid's first screen and
// the status bar), a page down and a jump to the last row, each with the grid painted. The cases
// named .../Server run the same on a server store (CHRONODEX_TEST_PGURL; run them through
// scripts/bench-server.sh) holding the same rows; without a server they report so and end.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTest>
#include <memory>

#include "core/masterdata.h"
#include "db/table.h"
#include "gridwindowcases.h"
#include "masterdata/tformretard.h"
#include "teststore.h"
#include "windowtestsupport.h"

using namespace chronodex;

namespace {

// Measures how the tardiness window copes with a very large table. The first call of fixture()
// fills one store, which all three cases share, and each case makes that call before handing
// openWindow to a grid helper that does the timing. The program has its own main because the
// windows need a QApplication alive while the benchmarks run.
constexpr int kRows = 1'000'000;
constexpr int kEmployees = 1000;

db::Row retardRow(int i) {
    return {0,
            {1 + i % 2, 100 + i % kEmployees, QDate(2024, 1, 1).addDays(i / kEmployees), i % 45, 1, i % 2, 0,
             1 + i % 2, 10, QStringLiteral("Marie"), QStringLiteral("Tremblay")},
            false};
}

// The rows go in by the thousands at once: one COPY each on the server.
QString fill(db::Database& db) {
    const db::TableDef* def = nullptr;
    if (db::DbError e = db::Database::tableDef(QStringLiteral("Retard.DB"), &def))
        return e.message;
    db::Transaction transaction(db);
    constexpr int kChunk = 50'000;
    for (int first = 0; first < kRows; first += kChunk) {
        QList<db::Row> rows;
        for (int i = first; i < first + kChunk; ++i)
            rows.append(retardRow(i));
        if (db::DbError e = db.insertRows(*def, rows))
            return e.message;
    }
    if (db::DbError e = transaction.commit())
        return e.message;
    return {};
}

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
        setup.today = testing::DemoFolder::today();
        QStringList report;
        if (db::DbError e = setup.run(aliases, &report)) {
            error = e.message;
            return;
        }
        md = std::make_unique<core::TMasterData>(aliases);
        error = fill(md->database());
    }
};

Fixture* fixture(benchmark::State& state, StoreKind kind) {
    static Fixture embedded(StoreKind::Embedded);
    static std::unique_ptr<Fixture> server;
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

auto windowOpener(Fixture* f) {
    return [f] {
        auto w = std::make_unique<masterdata::TFormRetard>(*f->md);
        w->resize(1000, 700);
        w->show();
        QApplication::processEvents();
        return w;
    };
}

void BM_RetardOpen(benchmark::State& state, StoreKind kind) {
    if (Fixture* f = fixture(state, kind))
        bench::gridWindowOpen(state, windowOpener(f));
}
BENCHMARK_CAPTURE(BM_RetardOpen, Embedded, StoreKind::Embedded)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_RetardOpen, Server, StoreKind::Server)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RetardPageDown(benchmark::State& state, StoreKind kind) {
    if (Fixture* f = fixture(state, kind))
        bench::gridWindowPageDown(state, windowOpener(f));
}
BENCHMARK_CAPTURE(BM_RetardPageDown, Embedded, StoreKind::Embedded)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(200)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_RetardPageDown, Server, StoreKind::Server)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(200)
    ->UseRealTime();

void BM_RetardLastRow(benchmark::State& state, StoreKind kind) {
    if (Fixture* f = fixture(state, kind))
        bench::gridWindowLastRow(state, windowOpener(f), kRows);
}
BENCHMARK_CAPTURE(BM_RetardLastRow, Embedded, StoreKind::Embedded)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_RetardLastRow, Server, StoreKind::Server)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->UseRealTime();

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
