// Punch data file import: a file of 1,000,000 lines into an empty Import.DB, and the same file
// again, when every line is a duplicate and goes to the reject file.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include "clock/punchrecord.h"
#include "db/database.h"
#include "db/table.h"
#include "import/importdatafile.h"

using namespace chronodex;

namespace {

constexpr int kLines = 1'000'000;

// 5,000 cards of one branch, four punches a day over 50 days, in the order a clock gives them.
QByteArray dataFile() {
    QByteArray text;
    text.reserve(qsizetype(kLines) * 60);
    const QDate first(2026, 1, 5);
    int line = 0;
    for (int day = 0; line < kLines; ++day) {
        const QByteArray date = first.addDays(day).toString(QStringLiteral("yyMMdd")).toLatin1();
        for (int punch = 0; punch < 4 && line < kLines; ++punch) {
            for (int card = 0; card < 5000 && line < kLines; ++card, ++line) {
                const int minutes = 7 * 60 + punch * 150 + card % 13;
                PunchRecord r;
                r.kind = "@";
                r.branch = "1";
                r.date = date;
                r.time = QByteArray::number(minutes / 60 * 100 + minutes % 60).rightJustified(4, '0');
                r.dst = "0";
                r.superId = "0";
                r.cardId = QByteArray::number(10000 + card);
                r.superCode = "0";
                r.codeVal = "0";
                text += r.dataFileLine();
            }
        }
    }
    return text;
}

struct Fixture {
    QTemporaryDir dir;
    db::Database db;
    QString file;

    Fixture() {
        (void)db::Database::createDataFolder(dir.filePath("data"));
        (void)db.open(dir.filePath("data"));
        file = dir.filePath("punches.dat");
        QFile f(file);
        (void)f.open(QIODevice::WriteOnly);
        f.write(dataFile());
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void emptyImport(db::Database& db) {
    db::Table t(db, "Import.DB");
    (void)t.open();
    (void)t.emptyTable();
}

void BM_ImportNewLines(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        state.PauseTiming();
        emptyImport(f.db);
        state.ResumeTiming();
        import::ImportDataFile importer(f.db);
        importer.setRejectFilePath(f.dir.filePath("Reject.dat"));
        if (!importer.ImportData(f.file) || importer.imported() != kLines)
            state.SkipWithError(qPrintable(importer.lastError()));
    }
    state.SetItemsProcessed(state.iterations() * kLines);
    state.counters["lines_per_s"] =
        benchmark::Counter(double(state.iterations()) * kLines, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ImportNewLines)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_ImportDuplicates(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        import::ImportDataFile importer(f.db);
        importer.setRejectFilePath(f.dir.filePath("Reject.dat"));
        if (!importer.ImportData(f.file) || importer.refused() != kLines)
            state.SkipWithError("the second import did not refuse every line");
    }
    state.SetItemsProcessed(state.iterations() * kLines);
    state.counters["lines_per_s"] =
        benchmark::Counter(double(state.iterations()) * kLines, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ImportDuplicates)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
