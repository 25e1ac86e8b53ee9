// Fetches 2,000 punch records from the clock simulator pacing its line at 9600 baud, with
// Wait_rx 0, and compares the total time with the line time of the bytes that crossed
// (10 bits a byte). The target is a ratio of at most 1.15, with the import rows held in memory
// and with them stored in Import.DB of a data folder, as the poll program stores them.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include "clock/memorypollstore.h"
#include "clock/pollsession.h"
#include "clock/qtserialport.h"
#include "clock/tablepollstore.h"
#include "clockfixture.h"
#include "clockprotocol/clocklink.h"
#include "clockprotocol/textsink.h"
#include "clockprotocol/timesource.h"
#include "db/database.h"
#include "db/table.h"

using namespace chronodex::clock;

namespace {

constexpr int kBaud = 9600;

// Import rows of the store: in memory, or in Import.DB of a new data folder.
struct BenchStore {
    QTemporaryDir dir;
    chronodex::db::Database db;
    std::unique_ptr<PollStore> store;

    explicit BenchStore(bool tables) {
        if (!tables) {
            store = std::make_unique<MemoryPollStore>();
            return;
        }
        if (chronodex::db::Database::createDataFolder(dir.filePath("data")) || db.open(dir.filePath("data")))
            return;
        store = std::make_unique<TablePollStore>(db);
    }

    qint64 imports() {
        if (auto* memory = dynamic_cast<MemoryPollStore*>(store.get()))
            return memory->imports.size();
        chronodex::db::Table t(db, "Import.DB");
        return t.open() ? -1 : t.recordCount();
    }
};

void BM_FetchAt9600Baud(benchmark::State& state) {
    const int kRecords = static_cast<int>(state.range(0));
    const bool tables = state.range(1) != 0;
    for (auto _ : state) {
        BenchStore stored(tables);
        if (!stored.store) {
            state.SkipWithError("the data folder could not be made");
            return;
        }
        QProcess simulator;
        simulator.start(QStringLiteral(CLOCKSIM_PATH),
                        {"--generate", QString::number(kRecords), "--baud", QString::number(kBaud)});
        if (!simulator.waitForStarted() || !simulator.waitForReadyRead(5000)) {
            state.SkipWithError("the clock simulator did not start");
            return;
        }
        const QString path = QString::fromLocal8Bit(simulator.readLine().trimmed());

        QTemporaryDir dir;
        PortNameMap names;
        names.set("COM1", path);
        QtSerialPort port(names);
        SystemTimeSource time;
        MemoLines memo;
        ClockLink link(port, time, memo);
        PollSessionOptions options;
        options.dataFolder = dir.path();
        PollSession session(link, *stored.store, options);

        ClockRecord clock = cableClock(1);
        clock.Wait_rx = 0;
        clock.Filename = "bench.dat";

        QElapsedTimer elapsed;
        elapsed.start();
        const bool done = session.Poll_specific_clock(clock);
        const double seconds = elapsed.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);

        const double bytes = double(port.bytesSent() + port.bytesReceived());
        const double lineSeconds = bytes * 10.0 / kBaud;
        const qint64 imports = stored.imports();
        state.counters["records"] = double(imports);
        state.counters["bytes"] = bytes;
        state.counters["line_s"] = lineSeconds;
        state.counters["total_s"] = seconds;
        state.counters["ratio"] = seconds / lineSeconds;
        if (!done || imports != kRecords)
            state.SkipWithError("the fetch did not bring every record");
        simulator.waitForFinished(5000);
    }
}

BENCHMARK(BM_FetchAt9600Baud)
    ->ArgNames({"records", "tables"})
    ->Args({2000, 0})
    ->Args({2000, 1})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
