// Block compression and inflation of table-like data at level max, on one and on two threads.
// bench/backup/compare_gzip.sh measures a whole backup against gzip -9.
#include "backup/archiveformat.h"
#include "backup/blockcodec.h"
#include "backup/blockpipeline.h"

#include <QByteArray>

#include <benchmark/benchmark.h>

using namespace chronodex::backup;

namespace {

// Returns `count` full blocks of quoted, comma-separated rows. The fixed starting state gives
// every run the same bytes. Fields derived from `emp` repeat together: 10 always brings 2, 100070
// and Dept1.
QList<QByteArray> tableBlocks(int count) {
    QByteArray text;
    quint32 state = 12345;
    const auto next = [&state](int bound) {
        state = state * 1103515245u + 12345u;
        // The low bits of such a generator repeat in short cycles, so the draw starts at bit 16.
        return int((state >> 16) % quint32(bound));
    };
    while (text.size() < count * ArchiveFormat::kBlockSize) {
        const int emp = next(400) + 1;
        text += "\"" + QByteArray::number(emp % 3 + 1) + "\",\"" + QByteArray::number(emp) + "\",\"" +
                QByteArray::number(100000 + emp * 7) + "\",\"" + QByteArray::number(next(28) + 1) + "/0" +
                QByteArray::number(next(9) + 1) + "/24\",\"" + QByteArray::number(6 + next(12)) + ":" +
                QByteArray::number(next(60)) + "\",\"@\",\"" + QByteArray::number(next(16)) + "\",\"Dept" +
                QByteArray::number(emp % 9) + "\"\r\n";
    }
    // The text overshoots the last block by less than one row. That tail is dropped, so no block
    // is short.
    QList<QByteArray> blocks;
    for (int i = 0; i < count; ++i)
        blocks.append(text.mid(i * ArchiveFormat::kBlockSize, ArchiveFormat::kBlockSize));
    return blocks;
}

void BM_CompressBlocks(benchmark::State& state) {
    const QList<QByteArray> blocks = tableBlocks(64);
    const int threads = int(state.range(0));
    for (auto _ : state) {
        BlockPipeline pipeline(9, threads);
        qint64 written = 0;
        int next = 0;
        // Fills the pipeline to its depth, then takes one result to make room. The pending() test
        // drains what is left after the last submit.
        while (next < blocks.size() || pipeline.pending() > 0) {
            while (next < blocks.size() && pipeline.pending() < pipeline.depth())
                pipeline.submit(blocks.at(next++));
            written += pipeline.takeNext().bytes.size();
        }
        benchmark::DoNotOptimize(written);
    }
    state.SetBytesProcessed(state.iterations() * blocks.size() * ArchiveFormat::kBlockSize);
}
// Wall time is the measure because the main thread's CPU time would leave out work done on other
// threads.
BENCHMARK(BM_CompressBlocks)->Arg(1)->Arg(2)->UseRealTime()->Unit(benchmark::kMillisecond);

// Compression stays outside the timed loop; the inflater and `out` are reused for every block.
void BM_InflateBlocks(benchmark::State& state) {
    QList<QByteArray> compressed;
    BlockCompressor compressor(9);
    for (const QByteArray& block : tableBlocks(64))
        compressed.append(compressor.compress(block).bytes);
    BlockInflater inflater;
    QByteArray out;
    for (auto _ : state) {
        for (const QByteArray& block : compressed)
            benchmark::DoNotOptimize(inflater.inflate(block, out));
    }
    state.SetBytesProcessed(state.iterations() * compressed.size() * ArchiveFormat::kBlockSize);
}
BENCHMARK(BM_InflateBlocks)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
