// Punch data file import: a file of 1,000,000 lines into an empty Import.DB, and the same file
// again, when every line is a duplicate and goes to the reject file.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "clock/punchrecord.h"
#include "db/database.h"
#include "import/importdatafile.h"

using namespace chronodex::clock;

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

// The data file, written once for every case.
struct Fixture {
    QTemporaryDir dir;
    QString file;

    Fixture() {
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

// A new data folder for each run, so that no run inherits another's free pages.
struct DataFolder {
    QTemporaryDir dir;
    db::Database db;

    DataFolder() {
        (void)fixture();  // the data file is written before any timing
        (void)db::Database::createDataFolder(dir.filePath("data"));
        (void)db.open(dir.filePath("data"));
    }

    bool importFile(import::ImportDataFile& importer) {
        importer.setRejectFilePath(dir.filePath("Reject.dat"));
        return importer.ImportData(fixture().file);
    }
};

void BM_ImportNewLines(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto folder = std::make_unique<DataFolder>();
        state.ResumeTiming();
        import::ImportDataFile importer(folder->db);
        if (state.range(0) > 0) {
            importer.setBatchSize(int(state.range(0)));
            importer.setBatchTime(3'600'000);
        }
        if (!folder->importFile(importer) || importer.imported() != kLines)
            state.SkipWithError(qPrintable(importer.lastError()));
        state.PauseTiming();
        folder.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kLines);
    state.counters["lines_per_s"] =
        benchmark::Counter(double(state.iterations()) * kLines, benchmark::Counter::kIsRate);
}
// The argument is the lines per transaction; 0 is the importer's own choice (a second's work).
BENCHMARK(BM_ImportNewLines)
    ->Arg(0)
    ->Arg(20'000)
    ->Arg(200'000)
    ->Arg(kLines)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

void BM_ImportDuplicates(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto folder = std::make_unique<DataFolder>();
        import::ImportDataFile first(folder->db);
        (void)folder->importFile(first);
        state.ResumeTiming();
        import::ImportDataFile importer(folder->db);
        if (!folder->importFile(importer) || importer.refused() != kLines)
            state.SkipWithError("the second import did not refuse every line");
        state.PauseTiming();
        folder.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kLines);
    state.counters["lines_per_s"] =
        benchmark::Counter(double(state.iterations()) * kLines, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ImportDuplicates)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
