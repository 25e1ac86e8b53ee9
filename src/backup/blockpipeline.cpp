#include "blockpipeline.h"

#include <QRunnable>

namespace chronodex::backup {

namespace {

ArchiveBlock compressOnThisThread(const QByteArray& raw, int level) {
#ifdef _WIN32
    // A program built with MinGW whose pool threads keep a thread_local compressor does not end
    // under Wine (its last thread waits for good at the exit): a compressor for each block there.
    return BlockCompressor(level).compress(raw);
#else
    // Each pool thread keeps one compressor, reset between blocks.
    thread_local std::unique_ptr<BlockCompressor> compressor;
    if (!compressor || compressor->level() != level)
        compressor = std::make_unique<BlockCompressor>(level);
    return compressor->compress(raw);
#endif
}

}  // namespace

BlockPipeline::BlockPipeline(int zlibLevel, int threads) : m_level(zlibLevel), m_depth(1) {
    if (threads <= 1) {
        m_inline = std::make_unique<BlockCompressor>(zlibLevel);
        return;
    }
    m_pool = std::make_unique<QThreadPool>();
    m_pool->setMaxThreadCount(threads);
    // Four threads give a depth of 16; submit() does not test it and never waits for room.
    m_depth = threads * 4;
}

BlockPipeline::~BlockPipeline() {
    discard();
}

void BlockPipeline::submit(QByteArray raw) {
    // Shared because the pool takes a copyable function.
    auto promise = std::make_shared<std::promise<ArchiveBlock>>();
    m_queue.push_back(promise->get_future());
    if (!m_pool) {
        // Without a pool the result is ready before submit() returns.
        promise->set_value(m_inline->compress(raw));
        return;
    }
    const int level = m_level;
    m_pool->start(QRunnable::create(
        [promise, raw = std::move(raw), level]() { promise->set_value(compressOnThisThread(raw, level)); }));
}

ArchiveBlock BlockPipeline::takeNext() {
    // Needs a submitted block not yet taken, as front() on an empty queue is undefined.
    ArchiveBlock block = m_queue.front().get();
    m_queue.pop_front();
    return block;
}

void BlockPipeline::discard() {
    // Waits instead of cancelling: blocks already submitted are still compressed, and their
    // results dropped.
    for (auto& pending : m_queue)
        pending.wait();
    m_queue.clear();
}

}  // namespace chronodex::backup
