// A whole backup and a whole restore of a folder of 40 files of 128 KB: what writing archive
// volumes and restored files under temporary names, made durable before they are renamed, costs.
#include "backup/tbackupfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace chronodex::backup;

namespace {

constexpr int kFiles = 40;
constexpr int kFileSize = 128 * 1024;

void fillFolder(const QTemporaryDir& dir) {
    QByteArray bytes(kFileSize, '\0');
    quint32 state = 99;
    for (char& c : bytes) {
        state = state * 1103515245u + 12345u;
        c = char('0' + (state >> 16) % 10);  // digits: compresses about as table rows do
    }
    for (int i = 0; i < kFiles; ++i) {
        QFile file(dir.filePath(QStringLiteral("t%1.db").arg(i)));
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    }
}

void BM_Backup(benchmark::State& state) {
    QTemporaryDir data;
    QTemporaryDir out;
    fillFolder(data);
    TBackupFile engine;
    engine.setCompressionLevel(clFastest);
    for (auto _ : state)
        if (!engine.Backup({data.filePath("*.*")}, out.filePath("save.bck")))
            state.SkipWithError("backup failed");
    state.SetBytesProcessed(state.iterations() * kFiles * kFileSize);
}
BENCHMARK(BM_Backup)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_Restore(benchmark::State& state) {
    QTemporaryDir data;
    QTemporaryDir out;
    QTemporaryDir restore;
    fillFolder(data);
    TBackupFile engine;
    engine.setCompressionLevel(clFastest);
    if (!engine.Backup({data.filePath("*.*")}, out.filePath("save.bck")))
        state.SkipWithError("backup failed");
    for (auto _ : state)
        if (!engine.Restore(out.filePath("save.bck"), restore.path()))
            state.SkipWithError("restore failed");
    state.SetBytesProcessed(state.iterations() * kFiles * kFileSize);
}
BENCHMARK(BM_Restore)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
