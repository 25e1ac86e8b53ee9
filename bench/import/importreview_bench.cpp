// The import review window's grid over an Import.DB of 1,000,000 rows: what it costs to open
// the grid, to scroll a page further, and to jump to the middle and to the end.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "db/database.h"
#include "db/dateformat.h"
#include "db/table.h"
#include "import/windows/importpagemodel.h"

using namespace chronodex;

namespace {

constexpr int kRows = 1'000'000;

// 5,000 cards, 200 punches each, straight into the store in one transaction.
struct Store {
    QTemporaryDir dir;
    db::Database db;
    db::DateFormat format;

    Store() {
        (void)db::Database::createDataFolder(dir.filePath("data"));
        (void)db.open(dir.filePath("data"));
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
            (void)db.backend().insert(t.def(), row);
        }
        (void)transaction.commit();
    }
};

Store& store() {
    static Store s;
    return s;
}

// Reads one cell of a row, which reads its page.
void touch(import::ImportPageModel& model, int row) {
    benchmark::DoNotOptimize(model.data(model.index(row, 0), Qt::DisplayRole));
}

void BM_OpenGrid(benchmark::State& state) {
    Store& s = store();
    for (auto _ : state) {
        import::ImportPageModel model(s.db, s.format);
        (void)model.reload();
        touch(model, 0);
    }
}
BENCHMARK(BM_OpenGrid)->Unit(benchmark::kMillisecond);

void BM_NextPage(benchmark::State& state) {
    Store& s = store();
    import::ImportPageModel model(s.db, s.format);
    (void)model.reload();
    int row = 0;
    for (auto _ : state) {
        row += import::ImportPageModel::kPageRows;
        touch(model, row);
    }
}
BENCHMARK(BM_NextPage)->Unit(benchmark::kMillisecond);

void BM_JumpTo(benchmark::State& state) {
    Store& s = store();
    const int row = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        import::ImportPageModel model(s.db, s.format);
        (void)model.reload();
        touch(model, 0);
        state.ResumeTiming();
        touch(model, row);
    }
}
BENCHMARK(BM_JumpTo)->Arg(kRows / 2)->Arg(kRows - 1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
