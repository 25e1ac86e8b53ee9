// Data engine benchmarks: appends through the cursor against raw SQLite, moves and record
// numbers on a large table, key lookups, and counts under a filter.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QDir>
#include <QTemporaryDir>
#include <random>

#include "db/database.h"
#include "db/table.h"

using namespace chronodex::db;

namespace {

constexpr int kImportRows = 1'000'000;
constexpr int kPunchDays = 1'000'000;
constexpr int kCards = 100'000;

struct ImportValues {
    int branch, card;
    QDate date;
    double time;
};

ImportValues importRow(int i) {
    return {1 + i % 4, 1000 + (i / 7) % 5000, QDate(2026, 1, 1).addDays(i / 40000), (i % 1440) / 1440.0};
}

void fillImportThroughCursor(Database& db) {
    Table t(db, "Import.DB");
    (void)t.open();
    Transaction tx(db);
    for (int i = 0; i < kImportRows; ++i) {
        const ImportValues v = importRow(i);
        (void)t.append();
        (void)t.setValue(0, v.branch);
        (void)t.setValue(1, v.card);
        (void)t.setValue(2, v.date);
        (void)t.setValue(3, v.time);
        (void)t.setValue(4, i);
        (void)t.setValue(5, QStringLiteral("@"));
        for (int f = 6; f < 10; ++f)
            (void)t.setValue(f, 0);
        (void)t.setValue(10, QStringLiteral("000000"));
        (void)t.setValue(11, QStringLiteral("000"));
        (void)t.setValue(12, QStringLiteral("0"));
        (void)t.setValue(13, QStringLiteral("0"));
        (void)t.post();
    }
    (void)tx.commit();
}

// The same rows with prepared statements on the SQLite C API, in the store's own layout.
void fillImportRaw(const QString& folder) {
    sqlite3* db = nullptr;
    sqlite3_open(QDir(folder).filePath(Database::kStoreFileName).toUtf8().constData(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; BEGIN IMMEDIATE", nullptr, nullptr,
                 nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(
        db,
        "INSERT INTO \"Import\" (\"Num_succ\", \"Card_id\", \"Date_trav\", \"Punch_time\", \"Code_val\", "
        "\"Id\", \"Security\", \"DST\", \"Super_id\", \"Super_code\", \"Field10\", \"Field12\", "
        "\"Field13\", \"Field14\") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        -1, &s, nullptr);
    for (int i = 0; i < kImportRows; ++i) {
        const ImportValues v = importRow(i);
        sqlite3_bind_int64(s, 1, v.branch);
        sqlite3_bind_int64(s, 2, v.card);
        sqlite3_bind_int64(s, 3, v.date.toJulianDay());
        sqlite3_bind_double(s, 4, v.time);
        sqlite3_bind_int64(s, 5, i);
        sqlite3_bind_text(s, 6, "@", 1, SQLITE_STATIC);
        for (int f = 7; f <= 10; ++f)
            sqlite3_bind_int64(s, f, 0);
        sqlite3_bind_text(s, 11, "000000", 6, SQLITE_STATIC);
        sqlite3_bind_text(s, 12, "000", 3, SQLITE_STATIC);
        sqlite3_bind_text(s, 13, "0", 1, SQLITE_STATIC);
        sqlite3_bind_text(s, 14, "0", 1, SQLITE_STATIC);
        sqlite3_step(s);
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

void BM_AppendImportThroughCursor(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        (void)Database::createDataFolder(dir.path());
        Database db;
        (void)db.open(dir.path());
        state.ResumeTiming();
        fillImportThroughCursor(db);
    }
    state.SetItemsProcessed(state.iterations() * kImportRows);
}
BENCHMARK(BM_AppendImportThroughCursor)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_AppendImportRawSqlite(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        (void)Database::createDataFolder(dir.path());
        state.ResumeTiming();
        fillImportRaw(dir.path());
    }
    state.SetItemsProcessed(state.iterations() * kImportRows);
}
BENCHMARK(BM_AppendImportRawSqlite)->Unit(benchmark::kMillisecond)->Iterations(2);

// One data folder with a million punch days (400 employees, 2 branches) and 100,000 cards.
class LargeFolder {
public:
    static LargeFolder& get() {
        static LargeFolder folder;
        return folder;
    }
    Database db;
    QDate firstDay{2024, 1, 1};

private:
    LargeFolder() {
        (void)Database::createDataFolder(m_dir.path());
        (void)db.open(m_dir.path());
        Transaction tx(db);
        Table punch(db, "punch.DB");
        (void)punch.open();
        for (int i = 0; i < kPunchDays; ++i) {
            (void)punch.append();
            (void)punch.setValue("Num_succ", 1 + i % 2);
            (void)punch.setValue("Date_trav", firstDay.addDays(i / 800));
            (void)punch.setValue("Succ_rsp", 1 + i % 2);
            (void)punch.setValue("Num_emp", (i % 800) / 2);
            (void)punch.setValue("Num_dep", 1 + i % 5);
            (void)punch.setValue("Deb_jour", 0.33);
            (void)punch.setValue("Fin_jour", 0.7);
            (void)punch.setValue("Hrs_trav", 7.5);
            (void)punch.post();
        }
        Table card(db, "Card.DB");
        (void)card.open();
        for (int i = 0; i < kCards; ++i) {
            (void)card.append();
            (void)card.setValue("Num_succ", 1 + i % 2);
            (void)card.setValue("Num_emp", i);
            (void)card.setValue("Num_car", 100000 + i);
            (void)card.setValue("Model", QStringLiteral("JOUR"));
            (void)card.setValue("Prenom", QStringLiteral("Prénom %1").arg(i));
            (void)card.setValue("Nom", QStringLiteral("Nom %1").arg(i));
            (void)card.post();
        }
        (void)tx.commit();
    }
    QTemporaryDir m_dir;
};

void BM_PunchLastThenHundredPriorWithRecNo(benchmark::State& state) {
    Database& db = LargeFolder::get().db;
    for (auto _ : state) {
        Table t(db, "punch.DB");
        (void)t.open();
        (void)t.last();
        std::int64_t sum = t.recNo();
        for (int i = 0; i < 100; ++i) {
            (void)t.prior();
            sum += t.recNo();
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_PunchLastThenHundredPriorWithRecNo)->Unit(benchmark::kMillisecond);

void BM_CardLookupByCardNumber(benchmark::State& state) {
    Database& db = LargeFolder::get().db;
    Table t(db, "Card.DB");
    (void)t.open();
    (void)t.setIndexName("ixCardNumCar");
    std::mt19937 random(7);
    std::int64_t found = 0;
    for (auto _ : state) {
        const int i = int(random() % kCards);
        found += t.findKey({1 + i % 2, 100000 + i});
    }
    if (found != state.iterations())
        state.SkipWithError("a card was not found");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CardLookupByCardNumber);

void BM_PunchCountFourteenDaysOneBranch(benchmark::State& state) {
    LargeFolder& folder = LargeFolder::get();
    Table t(folder.db, "punch.DB");
    (void)t.open();
    int week = 0;
    for (auto _ : state) {
        const QDate from = folder.firstDay.addDays(7 * (week++ % 150));
        (void)t.setFilter(Condition::between("Date_trav", from, from.addDays(13)) &&
                          Condition::eq("Num_succ", 1));
        benchmark::DoNotOptimize(t.recordCount());
    }
}
BENCHMARK(BM_PunchCountFourteenDaysOneBranch)->Unit(benchmark::kMillisecond);

// A report's walk: a filter on the responsible branch and two weeks, in employee order, which
// is another index than the one the filter would pick.
void BM_PunchWalkFilteredInEmployeeOrder(benchmark::State& state) {
    LargeFolder& folder = LargeFolder::get();
    Table t(folder.db, "punch.DB");
    (void)t.open();
    (void)t.setIndexName("ixPunchNumEmp");
    (void)t.setFilter(
        Condition::eq("Succ_rsp", 1) &&
        Condition::between("Date_trav", folder.firstDay.addDays(140), folder.firstDay.addDays(153)));
    std::int64_t rows = 0;
    for (auto _ : state) {
        for (bool ok = !t.first(); ok && !t.eof(); ok = !t.next())
            ++rows;
    }
    state.SetItemsProcessed(rows);
}
BENCHMARK(BM_PunchWalkFilteredInEmployeeOrder)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
