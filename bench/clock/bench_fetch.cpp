// Fetches 2,000 punch records from the clock simulator pacing its line at 9600 baud, with
// Wait_rx 0, and compares the total time with the line time of the bytes that crossed
// (10 bits a byte). The target is a ratio of at most 1.15.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include "clock/clocklink.h"
#include "clock/memorypollstore.h"
#include "clock/pollsession.h"
#include "clock/qtserialport.h"
#include "clock/textsink.h"
#include "clock/timesource.h"

namespace {

constexpr int kBaud = 9600;

void BM_FetchAt9600Baud(benchmark::State& state) {
    const int kRecords = static_cast<int>(state.range(0));
    for (auto _ : state) {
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
        MemoryPollStore store;
        ClockLink link(port, time, memo);
        PollSessionOptions options;
        options.dataFolder = dir.path();
        PollSession session(link, store, options);

        ClockRecord clock;
        clock.Num_succ = 1;
        clock.Model = "0001";
        clock.Conn_type = "Cable";
        clock.Port = "COM1";
        clock.Baud = "9600";
        clock.Parity = "None";
        clock.Word_len = "8";
        clock.Stop_bit = "1";
        clock.Flow = "None";
        clock.Wait_rx = 0;
        clock.Filename = "bench.dat";

        QElapsedTimer elapsed;
        elapsed.start();
        const bool done = session.Poll_specific_clock(clock);
        const double seconds = elapsed.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);

        const double bytes = double(port.bytesSent() + port.bytesReceived());
        const double lineSeconds = bytes * 10.0 / kBaud;
        state.counters["records"] = double(store.imports.size());
        state.counters["bytes"] = bytes;
        state.counters["line_s"] = lineSeconds;
        state.counters["total_s"] = seconds;
        state.counters["ratio"] = seconds / lineSeconds;
        if (!done || store.imports.size() != kRecords)
            state.SkipWithError("the fetch did not bring every record");
        simulator.waitForFinished(5000);
    }
}

BENCHMARK(BM_FetchAt9600Baud)->Arg(2000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
